#include "engines/devtools/frame_message.h"

#include <emmintrin.h>

namespace devtools {

namespace {

// How Chromium starts a screencast frame's message: the picture's text is
// the first field of its parameters.
constexpr char kFrameStart[] = "{\"method\":\"Page.screencastFrame\",\"params\":{\"data\":\"";

// The first byte of text from start on that Base64 text never holds raw
// in JSON: '"', '\\', a control character or a byte of a character beyond
// ASCII. Sixteen bytes a step, as the system's memchr under Wine takes one.
std::size_t FindEndOfPlainText(const std::string& text, std::size_t start)
{
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i escape = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(' ');   // signed: bytes from 0x80 on are below it
    std::size_t at = start;
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, escape)),
                                           _mm_cmplt_epi8(bytes, space));
        const int found = _mm_movemask_epi8(stops);
        if (found != 0)
            return at + __builtin_ctz(static_cast<unsigned>(found));
    }
    for (; at < text.size(); ++at) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80)
            return at;
    }
    return text.size();
}

}  // namespace

bool ReadFrameMessage(std::string& text, nlohmann::json& message)
{
    const std::size_t start = sizeof kFrameStart - 1;
    if (text.compare(0, start, kFrameStart) != 0)
        return false;
    // Base64 is plain ASCII; a text with an escape or anything the JSON
    // reader would refuse or mend is read whole, so that the picture's text
    // is what that reading makes of it.
    const std::size_t end = FindEndOfPlainText(text, start);
    if (end == text.size() || text[end] != '"')
        return false;
    std::string rest;
    rest.reserve(text.size() - (end - start));
    rest.append(text, 0, start).append(text, end, std::string::npos);
    // The JSON reader keeps the last of a name given twice: a second
    // "params" or "data" anywhere would make the picture not the one the
    // whole text gives.
    int names = 0;
    const auto countNames = [&names](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && (parsed == "params" || parsed == "data"))
            ++names;
        return true;
    };
    message = nlohmann::json::parse(rest, countNames, false);
    if (message.is_discarded() || !message.is_object() || names != 2)
        return false;
    auto params = message.find("params");
    if (params == message.end() || !params->is_object())
        return false;
    auto data = params->find("data");
    if (data == params->end() || !data->is_string())
        return false;
    // The picture's text keeps the message's memory: a fresh megabyte
    // would cost a fault a page.
    std::string picture = std::move(text);
    text.clear();
    picture.resize(end);
    picture.erase(0, start);
    *data = std::move(picture);
    return true;
}

}  // namespace devtools

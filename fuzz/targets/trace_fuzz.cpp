// Trace lines: fields placed on 14-column stops, numbers written as signed
// and unsigned fields.
#include "fuzz/targets/fuzz_check.h"
#include "ui/support/trace.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

// Builds one trace line from four arbitrary strings and a signed number, then walks the line to
// prove its layout. The number is first checked on its own, in signed and unsigned form, and its
// signed text becomes the middle field. The walk keeps a column position that must end exactly at
// the closing CR LF.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::int32_t number = input.ConsumeIntegral<std::int32_t>();
    const std::string signedField = TraceSigned(number);
    FUZZ_CHECK(signedField == (number < 0 ? "" : " ") + std::to_string(number));
    FUZZ_CHECK(TraceUnsigned(static_cast<std::uint32_t>(number)) ==
               std::to_string(static_cast<std::uint32_t>(number)));

    std::vector<std::string> fields;
    for (int count = 0; count < 4 && input.remaining_bytes() > 0; ++count)
        fields.push_back(input.ConsumeRandomLengthString(40));
    while (fields.size() < 4)
        fields.push_back(std::string());
    const std::string line = FormatTraceLine({fields[0], fields[1], signedField, fields[2], fields[3]});

    // Read the line back field by field.
    const std::vector<std::string> expected = {fields[0], fields[1], signedField, fields[2], fields[3]};
    FUZZ_CHECK(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0);
    std::size_t at = 0;
    for (std::size_t index = 0; index < expected.size(); ++index) {
        if (index > 0) {
            // The stop lies strictly beyond the field's end, so at least one space parts two
            // fields: with stops of 14, an end at 13 gives one space, an end at 14 fourteen.
            std::size_t stop = (at / kTraceColumnStop + 1) * kTraceColumnStop;
            FUZZ_CHECK(stop > at && stop <= line.size());
            for (; at < stop; ++at)
                FUZZ_CHECK(line[at] == ' ');
        }
        FUZZ_CHECK(line.compare(at, expected[index].size(), expected[index]) == 0);
        at += expected[index].size();
    }
    FUZZ_CHECK(at + 2 == line.size());
    return 0;
}

/*
 * Builds the browser's arguments as plain words, then joins them into one command line that splits
 * back into the same words.
 */
#include "engines/devtools/windows_launch.h"

#include "engines/devtools/chromium_launch.h"

namespace devtools {

namespace {

bool NeedsQuotes(const std::wstring& argument)
{
    // An empty argument needs quotes too, or it would vanish from the line.
    return argument.empty() || argument.find_first_of(L" \t\n\v\"") != std::wstring::npos;
}

}  // namespace

std::wstring QuotedArgument(const std::wstring& argument)
{
    if (!NeedsQuotes(argument))
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t character : argument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote.
        if (character == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        quoted += character;
        backslashes = 0;
    }
    // The closing quote must not be taken as an escaped one.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::wstring CommandLineOf(const std::wstring& program, const std::vector<std::wstring>& arguments)
{
    // The program's name is read up to the next quote, with no escapes.
    if (program.empty() || program.find(L'"') != std::wstring::npos)
        return std::wstring();
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments)
        line += L" " + QuotedArgument(argument);
    return line;
}

std::vector<std::wstring> WindowsChromiumArguments(const std::wstring& profileFolder, unsigned readHandle,
                                                   unsigned writeHandle, int width, int height)
{
    std::vector<std::wstring> arguments;
    // Each char is widened by itself, which is right for ASCII switches.
    for (const std::string& word : ChromiumSwitches(width, height))
        arguments.emplace_back(word.begin(), word.end());
    arguments.push_back(L"--remote-debugging-io-pipes=" + std::to_wstring(readHandle) + L"," +
                        std::to_wstring(writeHandle));
    // Left unquoted even if the path has spaces, because CommandLineOf quotes each argument as a
    // whole.
    arguments.push_back(L"--user-data-dir=" + profileFolder);
    arguments.push_back(L"about:blank");
    return arguments;
}

}  // namespace devtools

// Which Chromium this process uses: the choice of browser_search.h over
// this system's answers, made once, when the engine starts.
#include "engines/devtools/chromium_process.h"

#include "engines/devtools/browser_lookups.h"
#include "engines/devtools/browser_search.h"
#include "engines/devtools/engine_trace.h"

namespace devtools {

std::unique_ptr<ChromiumProcess> MakeChromium()
{
    const BrowserChoice choice = ChooseBrowser(SystemBrowserLookups());
    switch (choice.kind) {
    case BrowserChoice::kShell:
        return MakeShellChromium();
    case BrowserChoice::kWindows:
        return MakeWindowsChromium(choice.program);
    case BrowserChoice::kNone:
        break;
    }
    TraceEngineLine("wkeInit-->no browser found, browsing is off; looked for " + TraceText(choice.lookedFor));
    return nullptr;
}

}  // namespace devtools

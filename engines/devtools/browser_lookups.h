// The questions of the browser search put to this system: its
// environment, its registry, its files, and whether it is Wine.
#pragma once

#include "engines/devtools/browser_search.h"

namespace devtools {

class SystemBrowserLookups : public BrowserLookups {
public:
    std::wstring Variable(const std::wstring& name) const override;
    bool UnixChromiumUnderWine() const override;
    std::wstring RegistryDefault(RegistryRoot root, RegistryView view, const std::wstring& key) const override;
    bool FileExists(const std::wstring& path) const override;
};

}  // namespace devtools

// A security descriptor that lets in this process's user alone, for what
// the engine makes on Windows that no one else may open: the browser's
// profile folder (and what is made inside it) and the pipes to the browser.
#pragma once

#include <windows.h>

#include <vector>

namespace devtools {

class UserOnlySecurity {
public:
    // False when the process's user cannot be read.
    bool Make();
    // For CreateDirectoryW, CreateFileW, CreateNamedPipeW: a handle made
    // with these is not inheritable.
    SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

private:
    std::vector<unsigned char> user_;   // TOKEN_USER, which holds the SID
    std::vector<unsigned char> acl_;
    SECURITY_DESCRIPTOR descriptor_ = {};
    SECURITY_ATTRIBUTES attributes_ = {};
};

}  // namespace devtools

/*
 * Builds security attributes whose access list has a single entry, full access for the user of the
 * process token. Make reads that user, builds the list, then the descriptor around it. The
 * attributes and descriptor point into this object's own members, so it must outlive their use and
 * stay in place, and they are complete only once Make has returned true.
 */
#include "engines/devtools/user_only_security.h"

namespace devtools {

bool UserOnlySecurity::Make()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    // This call is expected to fail: it only reports the size needed.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.assign(size, 0);
    const bool read = size > 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
    CloseHandle(token);
    if (!read)
        return false;
    // Points into user_, so it stays good after the token is closed.
    PSID user = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    if (!IsValidSid(user))
        return false;

    // One allowing entry, passed on to every folder and file made inside.
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user);
    acl_.assign(aclSize, 0);
    PACL acl = reinterpret_cast<PACL>(acl_.data());
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS, user))
        return false;
    // Protected: nothing the parent folder passes on is added to it.
    if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return false;
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    return true;
}

}  // namespace devtools

// LastFileError: the error of the file call that has just failed on this thread, as GetLastError
// gives it, but with a removal that is pending told apart from a denied access.
#pragma once

namespace orvandex {

// GetLastError(), except that ERROR_ACCESS_DENIED becomes ERROR_DELETE_PENDING where the system
// refused the file because it is being removed: another program removed it and still has it
// open, so the name is free again once that program closes it.
int LastFileError();

}  // namespace orvandex

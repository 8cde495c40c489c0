#pragma once
// The common failure indicator of file operations, file aliases and program
// starts: set where they fail, tested and cleared by programs.

namespace kolvo {

extern bool FileError;

inline void SetFileError() { FileError = true; }
inline bool TestFileError() { return FileError; }
inline void ClearFileError() { FileError = false; }

}  // namespace kolvo

// Operating-system file and process helpers: working directory, temporary files,
// permission tests, modification times, and running external tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The working directory; empty when it cannot be read or is longer than 511 bytes.
std::string GetCurrentDirectory();
// 0 on success, -1 on failure. Changes the directory of the whole process.
int ChangeDirectory(const char* path);
// The first non-empty of TMPDIR, TMP, TEMP and TEMPDIR with one trailing '/' removed,
// else "/tmp".
std::string GetTempFolder();
// Creates a fresh empty file (mode 0600) in the temporary folder and returns its path:
// "<name>.<extension>" when an extension is given (even an empty one), else "<name>".
// Empty when no file could be created. The caller deletes the file.
std::string MakeTempFileName(const char* extension);
bool IsReadable(const char* path);
bool IsWritable(const char* path);
// Seconds since the epoch; 0 for an empty path or a file that cannot be examined.
int64_t GetFileModificationTime(const std::string& path);
// A command as an argument vector: the program (looked up in PATH when it has no '/')
// followed by its arguments, each passed to the program unchanged; no shell is involved.
using CommandLine = std::vector<std::string>;

// Longest command accepted, counting the arguments and one blank between each.
inline constexpr std::size_t kMaxCommandLength = 8000;

// Runs the command, appends its standard output to output and waits for it. Returns 0 for
// an empty command (nothing runs), -1 for a command longer than kMaxCommandLength, 1 when
// the program cannot be started, otherwise the raw wait status (exit code n gives n * 256).
int RunCommandCapture(const CommandLine& command, std::string& output);
// The same; seconds receives the processor time this process used during the call.
int RunCommandCaptureTimed(const CommandLine& command, std::string& output, double& seconds);
// The command as readable text for messages: arguments joined by blanks, each argument
// that holds a blank or a quote shown in double quotes.
std::string CommandLineToText(const CommandLine& command);

#pragma once
// The process console: standard output with colours when it is a terminal, standard
// error, and keyboard input from standard input.

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform
{

// Writes the text and a line feed to standard output as one write. The colour is a
// console text attribute (low nibble text, high nibble background; bits blue 1,
// green 2, red 4, intensity 8), shown as ANSI colours on a terminal and dropped
// otherwise. The text is written as it is: the caller escapes what must not reach
// a terminal.
void WriteConsoleLine(std::string_view text, uint16_t attribute);
// Writes text as it is (no line feed, no colour).
void WriteStdout(std::string_view text);
void WriteStderr(std::string_view text);

enum class EConsoleRead
{
    Line,    // a line was read
    Timeout, // no complete line within the time limit
    Closed,  // standard input has ended or cannot be read
};
// Reads the next line from standard input; Timeout when no input arrives for
// timeoutMs. The line keeps its line feed; a line longer than maxBytes comes in pieces of maxBytes,
// and a last line without a line feed is returned when the input ends. One
// reader at a time.
EConsoleRead ReadConsoleLine(std::string& line, size_t maxBytes, int timeoutMs);

// Reads one key without echo when standard input is a terminal. Returns the byte,
// or -1 when standard input is not a terminal or has ended. Ctrl+C is read as a
// key (0x03) rather than raising a signal, so the terminal is always restored.
int ReadKey();

} // namespace Platform

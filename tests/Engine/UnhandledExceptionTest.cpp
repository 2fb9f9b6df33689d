/*
 * Checks the text built by FormatUnhandledException. It starts with a header naming the
 * exception's qualified type, followed by Code, Additional information, File, Function and Line
 * sections. Each section is written only when the exception carries that part.
 */
#include "Engine/UnhandledException.h"
#include "Engine/Exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Tessel3D;

TEST(UnhandledExceptionTest, ReportNamesTypeCodeMessageAndSource)
{
    // The errno code is printed twice, in hex and in decimal, as "0x2 (2)".
    EXPECT_EQ(FormatUnhandledException(
                  XErrnoException(2, "No such file or directory", "Context", "Context::Initialise", 557)),
              "An unhandled exception of type 'Tessel3D::XErrnoException' occurred\n"
              "\nCode: 0x2 (2)"
              "\nAdditional information: No such file or directory\n"
              "\nFile: Context"
              "\nFunction: Context::Initialise"
              "\nLine: 557");
    // Null file and function pointers drop those sections but keep Line.
    EXPECT_EQ(FormatUnhandledException(XException("broken", nullptr, nullptr, 528)),
              "An unhandled exception of type 'Tessel3D::XException' occurred\n"
              "\nAdditional information: broken\n"
              "\nLine: 528");
    // An empty message and no source leave only the header line.
    EXPECT_EQ(FormatUnhandledException(XException("")),
              "An unhandled exception of type 'Tessel3D::XException' occurred");
    // A standard exception gets its what() text as the information, with no code or source
    // sections.
    EXPECT_EQ(FormatUnhandledException(std::runtime_error("bad")),
              "An unhandled exception of type 'std::runtime_error' occurred\n"
              "\nAdditional information: bad");
}

/*
 * Tests the tar reader CTARArchive on archives built in memory by TarTest::Archive or read from a
 * real file made by GNU tar. The tests cover header parsing (the ustar prefix, checksums summed as
 * signed bytes, type flags), how a truncated archive or a bad checksum affects what is kept, path
 * lookup, enumeration, read-only streams, and paths that clash. LoadedArchive owns the bytes
 * behind its memory stream. Because bytes is declared before archive, the bytes are built first
 * and destroyed last, so the archive never outlives them. AssertionLog routes logged lines into a
 * vector for its scope, so tests can count assertion reports.
 */
#include "TestSupport/FileTestSupport.h"
#include "TestSupport/TarBuilder.h"

#include "Engine/Log.h"
#include "Engine/Tar.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace Tessel3D;
using TarTest::Archive;
using TarTest::Member;

namespace
{

// An archive loaded from bytes the test keeps alive (memory streams do not copy).
struct LoadedArchive
{
    // The data parameter is moved into bytes, so everything after this must use bytes, never data.
    // loaded keeps Load's result instead of asserting on it, so tests can check loads that fail.
    explicit LoadedArchive(std::string data, bool caseSensitive = true) : bytes(std::move(data)), archive(caseSensitive)
    {
        // The stream is built over the member bytes, whose buffer stays put for as long as this
        // object lives.
        TRef<Stream> pStream = MakeRef<CMemoryStream>(bytes.data(), bytes.size());
        loaded = archive.Load(pStream.Get());
    }

    // Passing false asks for a read stream; IsReadOnly shows that asking for a write stream gets
    // nothing.
    std::string Read(std::string_view path) { return FileTest::ReadAll(archive.Open(path, false).Get()); }

    // "name/" for directories, "name" for files.
    std::set<std::string> List(std::string_view path)
    {
        std::set<std::string> names;
        archive.Enumerate(path,
                          [&](const FileEntryInfo& entry)
                          {
                              // entry.directory must echo the path exactly as given, so List("/")
                              // and List("") each check against their own spelling. Each entry
                              // must also be exactly one of file or directory.
                              EXPECT_EQ(entry.directory, path);
                              EXPECT_NE(entry.isFile, entry.isDirectory);
                              names.insert(std::string(entry.name) + (entry.isDirectory ? "/" : ""));
                              // Returning true keeps the enumeration going;
                              // EnumeratesOneDirectoryLevel shows that false stops it.
                              return true;
                          });
        return names;
    }

    std::string bytes;
    CTARArchive archive;
    bool loaded = false;
};

// Collects the assertion reports (logged as errors) raised while it lives.
struct AssertionLog
{
    AssertionLog()
    {
        // The lambda captures nothing, so it can be passed as a plain callback with this as the
        // user pointer. emplace_back copies the string_view into a std::string, so the line
        // outlives the call.
        SetLogObserver([](void* pSelf, int, std::string_view line)
                       { static_cast<AssertionLog*>(pSelf)->lines.emplace_back(line); },
                       this);
    }
    // Clears the observer so that no later log line reaches a destroyed object.
    ~AssertionLog() { SetLogObserver(nullptr, nullptr); }

    std::vector<std::string> lines;
};

} // namespace

TEST(TarArchive, ReadsGnuTarLongPathThroughTheUstarPrefix)
{
    // Made by GNU tar --format=ustar; the path is too long for the name field alone.
    LoadedArchive tar(FileTest::ReadRealFile(FileTest::TreePath("VORTAN_SOURCE_DIR", "tests/data/tar/longpath.tar")));
    ASSERT_TRUE(tar.loaded);
    const std::string path = "resources/a_rather_long_resource_directory_name/client_files/textures/vehicles/"
                             "high_detail/harbour_patrol_boat_livery.txt";
    // A single header shows that the prefix and name fields were joined into one record, not split
    // into two.
    ASSERT_EQ(tar.archive.GetHeaders().size(), 1u);
    EXPECT_EQ(tar.archive.GetHeaders()[0].name, path);
    // Lookups with and without a leading slash reach the same member.
    EXPECT_EQ(tar.Read("/" + path), "Long paths survive the ustar prefix.\n");
    EXPECT_EQ(tar.Read(path), "Long paths survive the ustar prefix.\n");
}

TEST(TarArchive, JoinsPrefixOnlyForUstarHeaders)
{
    // With ustar false, the prefix field is written but not joined, so the member is found as
    // plain "old.txt".
    LoadedArchive tar(Archive(Member{.name = "file.txt", .data = "u", .prefix = "deep/dir"},
                              Member{.name = "old.txt", .data = "v7", .prefix = "ignored", .ustar = false}));
    ASSERT_TRUE(tar.loaded);
    EXPECT_EQ(tar.Read("deep/dir/file.txt"), "u");
    EXPECT_EQ(tar.Read("old.txt"), "v7");
}

TEST(TarArchive, ChecksumFailureRefusesTheWholeArchive)
{
    std::string data = Archive(Member{.name = "first.txt", .data = "1"}, Member{.name = "second.txt", .data = "2"});
    // Each header and each data block takes 512 bytes. Here first.txt's header sits at 0, its
    // one-byte data is padded to 512..1023, and the second header starts at 1024. Byte 3 lies in
    // that header's name field, so flipping one bit breaks its checksum.
    data[1024 + 3] ^= 0x01; // a name byte of the second header
    LoadedArchive tar(data);
    // Load fails as a whole: even first.txt, whose header was valid, is discarded, and enumeration
    // finds nothing.
    EXPECT_FALSE(tar.loaded);
    EXPECT_TRUE(tar.archive.GetHeaders().empty());
    EXPECT_FALSE(tar.archive.Exists("first.txt", true, true));
    EXPECT_TRUE(tar.List("/").empty());
}

TEST(TarArchive, AcceptsChecksumsOfSignedBytes)
{
    // Old writers summed the header as signed chars; that only differs for bytes >= 0x80.
    const Member member{.name = "caf\xC3\xA9.txt", .data = "x"};
    // A lone header plus one padded data block, with no end-of-archive blocks. The name holds
    // bytes of 0x80 or more, so the signed and unsigned sums differ.
    LoadedArchive tar(TarTest::Header(member, true) + TarTest::Padded(member.data));
    ASSERT_TRUE(tar.loaded);
    EXPECT_EQ(tar.Read("caf\xC3\xA9.txt"), "x");
}

TEST(TarArchive, ZeroBlockOrNoDataLoadsEmpty)
{
    // One zero block, two zero blocks, and empty input all load successfully with no headers.
    for (const std::string& data : {std::string(512, '\0'), std::string(1024, '\0'), std::string()})
    {
        LoadedArchive tar(data);
        EXPECT_TRUE(tar.loaded);
        EXPECT_TRUE(tar.archive.GetHeaders().empty());
    }
    // Nothing after a zero block is read, not even a valid header.
    LoadedArchive tar(std::string(512, '\0') + Archive(Member{.name = "late.txt", .data = "x"}));
    EXPECT_TRUE(tar.loaded);
    EXPECT_FALSE(tar.archive.Exists("late.txt", true, false));
}

TEST(TarArchive, CutShortArchiveKeepsTheMembersWhoseDataIsComplete)
{
    // Layout: header 0..511, "one" padded to 512..1023, second header 1024..1535, then 700 bytes
    // of data at 1536..2235, padded to two blocks that end at 2560. The end blocks come after
    // that.
    const std::string whole = Archive(Member{.name = "first.txt", .data = "one"},
                                      Member{.name = "second.txt", .data = std::string(700, 's')});
    const struct
    {
        size_t length;
        bool secondPresent;
    } cases[] = {
        {1024 + 100, false},         // inside the second header
        {1536, false},               // second header complete, its data missing
        {1536 + 699, false},         // second member's data one byte short
        {1536 + 700, true},          // data complete, padding missing
        {whole.size() - 1024, true}, // no end-of-archive blocks
    };
    for (const auto& cut : cases)
    {
        SCOPED_TRACE(cut.length);
        LoadedArchive tar(whole.substr(0, cut.length));
        // Truncation never fails the load, unlike a bad checksum; only members whose data is fully
        // present are kept.
        EXPECT_TRUE(tar.loaded);
        EXPECT_EQ(tar.Read("first.txt"), "one");
        EXPECT_EQ(tar.archive.Exists("second.txt", true, false), cut.secondPresent);
    }
}

TEST(TarArchive, HugeSizeFieldIsTreatedAsCutShort)
{
    // Read as octal, "77777777777" is 8^11 - 1 = 8589934591 bytes, far past the end of the stream.
    // So it is handled as a cut: huge.bin and the valid after.txt are both dropped.
    LoadedArchive tar(Archive(Member{.name = "small.txt", .data = "ok"},
                              Member{.name = "huge.bin", .data = "", .sizeField = "77777777777"},
                              Member{.name = "after.txt", .data = "x"}));
    EXPECT_TRUE(tar.loaded);
    EXPECT_EQ(tar.Read("small.txt"), "ok");
    EXPECT_FALSE(tar.archive.Exists("huge.bin", true, true));
    EXPECT_EQ(tar.archive.GetHeaders().size(), 1u);
}

TEST(TarArchive, RecordsFilesAndDirectoriesAndSkipsOtherTypes)
{
    // Standard tar type flags: '5' is a directory, 'x' a pax extended header, '2' a symbolic link,
    // and '\0' or the default '0' a regular file.
    LoadedArchive tar(Archive(Member{.name = "empty/", .typeFlag = '5'},
                              Member{.name = "PaxHeader", .data = "30 mtime=1700000000.123456789\n", .typeFlag = 'x'},
                              Member{.name = "link", .typeFlag = '2'},
                              Member{.name = "plain", .data = "p", .typeFlag = '\0'},
                              Member{.name = "dir/file.txt", .data = "f"}));
    ASSERT_TRUE(tar.loaded);
    std::string types;
    for (const auto& record : tar.archive.GetHeaders())
        types += static_cast<char>(record.typeFlag);
    // The pax and link members leave no record, and the '\0' type is recorded as '0'.
    EXPECT_EQ(types, "500");
    EXPECT_EQ(tar.archive.GetHeaders()[2].modifiedTime, 1700000000u);
    // A directory record makes no node; only files under a directory do.
    EXPECT_FALSE(tar.archive.Exists("empty", true, true));
    EXPECT_EQ(tar.Read("plain"), "p");
    EXPECT_EQ(tar.Read("dir/file.txt"), "f");
    // The root lists "plain" and the implied "dir", but not "empty", whose only trace is its own
    // directory record.
    EXPECT_EQ(tar.List("/"), (std::set<std::string>{"plain", "dir/"}));
}

TEST(TarArchive, LookupsAreCaseSensitiveUnlessAskedOtherwise)
{
    const std::string data = Archive(Member{.name = "RivoInterface/RivoOneEnums.h", .data = "enum"});
    LoadedArchive sensitive(data);
    EXPECT_EQ(sensitive.Read("/RivoInterface/RivoOneEnums.h"), "enum");
    EXPECT_FALSE(sensitive.archive.Exists("/rivointerface/rivooneenums.h", true, true));
    // Open returns a null reference when nothing matches, which tests false.
    EXPECT_FALSE(sensitive.archive.Open("/RivoInterface/RIVOONEENUMS.H", false));

    LoadedArchive insensitive(data, false);
    EXPECT_EQ(insensitive.Read("/rivointerface/rivooneenums.h"), "enum");
    // A case-insensitive archive also matches directory names in any case.
    EXPECT_TRUE(insensitive.archive.Exists("/RIVOINTERFACE", false, true));
}

TEST(TarArchive, ExistsAnswersForTheKindFound)
{
    LoadedArchive tar(Archive(Member{.name = "dir/sub/file.txt", .data = "x"}));
    // Exists is true only when a node is found and its kind is one the caller accepts. A path that
    // goes on past a file finds nothing.
    const struct
    {
        const char* path;
        bool acceptFiles;
        bool acceptDirectories;
        bool expected;
    } cases[] = {
        {"/dir/sub/file.txt", true, false, true},  {"dir/sub/file.txt", true, false, true},
        {"/dir/sub/file.txt", false, true, false}, {"/dir/sub", false, true, true},
        {"/dir/sub", true, false, false},          {"/dir/sub/file.txt/more", true, true, false},
        {"/dir/missing", true, true, false},       {"/", true, true, false}, // the root itself is not an entry
        {"dir\\sub\\file.txt", true, true, false},                           // '\' is a name character here
    };
    for (const auto& c : cases)
        EXPECT_EQ(tar.archive.Exists(c.path, c.acceptFiles, c.acceptDirectories), c.expected) << c.path;
}

TEST(TarArchive, EnumeratesOneDirectoryLevel)
{
    LoadedArchive tar(Archive(Member{.name = "top.txt", .data = "t"}, Member{.name = "dir/a.txt", .data = "a"},
                              Member{.name = "dir/b.txt", .data = "b"}, Member{.name = "dir/sub/c.txt", .data = "c"}));
    EXPECT_EQ(tar.List("/"), (std::set<std::string>{"top.txt", "dir/"}));
    // An empty path and "/" both name the root.
    EXPECT_EQ(tar.List(""), (std::set<std::string>{"top.txt", "dir/"}));
    EXPECT_EQ(tar.List("/dir"), (std::set<std::string>{"a.txt", "b.txt", "sub/"}));
    EXPECT_EQ(tar.List("dir/sub"), (std::set<std::string>{"c.txt"}));
    EXPECT_TRUE(tar.List("/missing").empty());
    // Enumerating a file, rather than a directory, yields no entries.
    EXPECT_TRUE(tar.List("/top.txt").empty());

    int calls = 0;
    // On the second call ++calls makes 2, and 2 < 2 is false, so enumeration stops there and
    // Enumerate returns false.
    EXPECT_FALSE(tar.archive.Enumerate("/dir", [&](const FileEntryInfo&) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    // A missing directory never calls the callback, so Enumerate returns true; false means only
    // that the callback stopped it.
    EXPECT_TRUE(tar.archive.Enumerate("/missing", [](const FileEntryInfo&) { return false; }));
}

TEST(TarArchive, IsReadOnly)
{
    LoadedArchive tar(Archive(Member{.name = "dir/file.txt", .data = "x"}));
    // Write opens, opening a directory, and Create (for a new or an existing path) all return
    // nothing.
    EXPECT_FALSE(tar.archive.Open("/dir/file.txt", true));
    EXPECT_FALSE(tar.archive.Open("/dir", false));
    EXPECT_FALSE(tar.archive.Create("/dir/file.txt"));
    EXPECT_FALSE(tar.archive.Create("/new.txt"));

    TRef<Stream> pStream = tar.archive.Open("/dir/file.txt", false);
    ASSERT_TRUE(pStream);
    // Writing to a read stream moves zero bytes and leaves the member's content unchanged.
    EXPECT_EQ(pStream->Write("y", 1), 0u);
    EXPECT_EQ(tar.Read("/dir/file.txt"), "x");
}

TEST(TarArchive, MembersReadIndependentlyOverTheSharedStream)
{
    LoadedArchive tar(Archive(Member{.name = "a", .data = "abcd"}, Member{.name = "b", .data = "wxyz"}));
    TRef<Stream> pA = tar.archive.Open("a", false);
    TRef<Stream> pB = tar.archive.Open("b", false);
    ASSERT_TRUE(pA && pB);
    char buffer[4];
    std::string order;
    // Each member stream keeps its own position over the one underlying stream: a gives "ab", b
    // "wx", a "cd", b "yz", then a gives nothing.
    for (Stream* pStream : {pA.Get(), pB.Get(), pA.Get(), pB.Get(), pA.Get()})
        order.append(buffer, pStream->Read(buffer, 2));
    EXPECT_EQ(order, "abwxcdyz"); // the last read is empty: the range ends with the member
}

TEST(TarArchive, SecondFileOfTheSameNameKeepsTheFirst)
{
    // The duplicate path raises exactly one assertion report from AddFile. Loading still succeeds,
    // and the first file stays.
    AssertionLog log;
    LoadedArchive tar(
        Archive(Member{.name = "dir/same.txt", .data = "first"}, Member{.name = "dir/same.txt", .data = "second"}));
    EXPECT_TRUE(tar.loaded);
    EXPECT_EQ(tar.Read("dir/same.txt"), "first");
    EXPECT_EQ(tar.List("dir").size(), 1u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("CDirectoryEntry::AddFile"), std::string::npos) << log.lines[0];
    EXPECT_TRUE(log.lines[0].ends_with("Expression: 0 && it != m_Children.end()")) << log.lines[0];
}

TEST(TarArchive, NothingIsAddedUnderAFile)
{
    AssertionLog log;
    // "a/b" is refused because "a" is a file. "c" is refused because "c/d" already made "c" a
    // directory. That is two reports in all.
    LoadedArchive tar(Archive(Member{.name = "a", .data = "file a"}, Member{.name = "a/b", .data = "under a file"},
                              Member{.name = "c/d", .data = "d"}, Member{.name = "c", .data = "file c"}));
    EXPECT_TRUE(tar.loaded);
    EXPECT_EQ(tar.Read("a"), "file a");
    EXPECT_FALSE(tar.archive.Exists("a/b", true, true));
    // A file named like an existing directory is refused the same way.
    EXPECT_TRUE(tar.archive.Exists("c", false, true));
    EXPECT_EQ(tar.Read("c/d"), "d");
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(TarArchive, ReloadReplacesTheContents)
{
    const std::string first = Archive(Member{.name = "old.txt", .data = "o"});
    const std::string second = Archive(Member{.name = "new.txt", .data = "n"});
    // One archive object is reused. Each Load replaces the earlier contents, and a failed
    // Load(nullptr) leaves it empty.
    CTARArchive archive;
    ASSERT_TRUE(archive.Load(MakeRef<CMemoryStream>(first.data(), first.size()).Get()));
    ASSERT_TRUE(archive.Load(MakeRef<CMemoryStream>(second.data(), second.size()).Get()));
    EXPECT_FALSE(archive.Exists("old.txt", true, true));
    EXPECT_TRUE(archive.Exists("new.txt", true, false));
    EXPECT_FALSE(archive.Load(nullptr));
    EXPECT_FALSE(archive.Exists("new.txt", true, false));
}

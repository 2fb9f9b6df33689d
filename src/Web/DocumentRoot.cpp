/*
 * Maps a request target to a regular file inside the document root. It first percent-decodes the
 * target and rejects malformed or dangerous paths as BadRequest. It then canonicalizes the root
 * and the file, and answers NotFound unless the file exists as a regular file lying under the
 * root.
 */
#include "DocumentRoot.h"

#include "Engine/Digits.h"

#include <optional>
#include <string>

namespace
{

// The path with every "%XY" replaced by its byte; nullopt for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            decoded += text[i];
            continue;
        }
        // An escape needs two characters after '%', so a target ending in "%4" is rejected.
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = Tessel3D::HexDigitValue(static_cast<unsigned char>(text[i + 1]));
        int low = Tessel3D::HexDigitValue(static_cast<unsigned char>(text[i + 2]));
        if (high < 0 || low < 0)
            return std::nullopt;
        // Decoding can produce '/' or '\', so "..%2F" turns into "../", which is why the path
        // checks run on the decoded text.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

bool HasParentSegment(std::string_view path)
{
    size_t start = 0;
    // Using <= also examines the segment after a trailing '/'; the loop stops when start reaches
    // size + 1.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

SDocumentPath ResolveDocumentPath(const std::filesystem::path& root, std::string_view target)
{
    // Each decoded byte takes at most three encoded characters, so a longer target can never
    // decode to within the limit.
    if (target.size() > MAX_DOCUMENT_PATH * 3 || !target.starts_with('/'))
        return {EDocumentPath::BadRequest, {}};
    std::optional<std::string> decoded = PercentDecode(target);
    if (!decoded || decoded->size() > MAX_DOCUMENT_PATH || decoded->find('\0') != std::string::npos ||
        decoded->find('\\') != std::string::npos || HasParentSegment(*decoded))
        return {EDocumentPath::BadRequest, {}};

    std::error_code error;
    std::filesystem::path canonicalRoot = std::filesystem::canonical(root, error);
    if (error)
        return {EDocumentPath::NotFound, {}};
    // The leading '/' is dropped because appending an absolute path would replace the root.
    // canonical fails for a missing file and resolves symbolic links.
    std::filesystem::path file = std::filesystem::canonical(canonicalRoot / decoded->substr(1), error);
    if (error)
        return {EDocumentPath::NotFound, {}};
    std::filesystem::path relative = file.lexically_relative(canonicalRoot);
    // This catches symbolic links that resolve outside the root; an empty relative path means no
    // relative path joins the two.
    if (relative.empty() || *relative.begin() == ".." || !std::filesystem::is_regular_file(file, error))
        return {EDocumentPath::NotFound, {}};
    return {EDocumentPath::Found, file};
}

std::filesystem::path GetWorkingDocumentRoot()
{
    std::error_code noDirectory;
    // On failure current_path yields an empty path, so the result is the relative path "htdocs".
    return std::filesystem::current_path(noDirectory) / "htdocs";
}

/*
 * Tokenises source text in one of two dialects, Squirrel and the enum-header dialect, which differ
 * in keywords, escapes, number and comment rules. The constructor converts the text to UTF-16, and
 * scanning moves m_Position through it. Each Lex call skips white space and comments, then
 * dispatches on the first character to the identifier, number, string or operator scanner. A token
 * ends in Accept or FinishString, which leave its text in UTF-8 and UTF-16, its id, and any
 * numeric value in members, or in Fail. After a Fail, every later Lex returns TK_ERROR.
 */
#include "Engine/Lexer.h"

#include "Engine/Digits.h"
#include "Engine/Text.h"

#include <unordered_map>

namespace Tessel3D
{

namespace
{

using KeywordMap = std::unordered_map<std::string_view, int32_t>;

// Keywords both dialects share.
const KeywordMap SHARED_KEYWORDS = {
    {"while", TK_WHILE},
    {"do", TK_DO},
    {"if", TK_IF},
    {"else", TK_ELSE},
    {"break", TK_BREAK},
    {"continue", TK_CONTINUE},
    {"return", TK_RETURN},
    {"null", TK_NULL},
    {"function", TK_FUNCTION},
    {"for", TK_FOR},
    {"foreach", TK_FOREACH},
    {"in", TK_IN},
    {"typeof", TK_TYPEOF},
    {"base", TK_BASE},
    {"delete", TK_DELETE},
    {"try", TK_TRY},
    {"catch", TK_CATCH},
    {"throw", TK_THROW},
    {"clone", TK_CLONE},
    {"yield", TK_YIELD},
    {"resume", TK_RESUME},
    {"switch", TK_SWITCH},
    {"case", TK_CASE},
    {"default", TK_DEFAULT},
    {"this", TK_THIS},
    {"class", TK_CLASS},
    {"extends", TK_EXTENDS},
    {"constructor", TK_CONSTRUCTOR},
    {"instanceof", TK_INSTANCEOF},
    {"true", TK_TRUE},
    {"false", TK_FALSE},
    {"static", TK_STATIC},
    {"enum", TK_ENUM},
    {"const", TK_CONST},
    {"__LINE__", TK___LINE__},
    {"__FILE__", TK___FILE__},
    {"rawcall", TK_RAWCALL},
};

// The keywords of one dialect: the shared ones and its own.
KeywordMap MakeKeywords(std::initializer_list<KeywordMap::value_type> own)
{
    // insert does not overwrite existing keys, so a shared keyword wins if a dialect lists the
    // same word.
    KeywordMap keywords = SHARED_KEYWORDS;
    keywords.insert(own);
    return keywords;
}

// "let" and "end" are keywords only in enum headers; "local" is one only in Squirrel.
const KeywordMap ENUM_HEADER_KEYWORDS = MakeKeywords({{"let", TK_LET}, {"end", TK_END}});
const KeywordMap SQUIRREL_KEYWORDS = MakeKeywords({{"local", TK_LOCAL}});

struct SOperator
{
    std::u16string_view m_Text;
    int32_t m_Token;
};

// Longest first, so that the first match is the longest one.
const SOperator OPERATORS[] = {
    {u"<=>", TK_3WAYSCMP},    {u">>>", TK_USHIFTR},  {u"...", TK_VARPARAMS}, {u"==", TK_EQ},     {u"!=", TK_NE},
    {u"<=", TK_LE},           {u">=", TK_GE},        {u"->", TK_ARROW},      {u"&&", TK_AND},    {u"||", TK_OR},
    {u"<-", TK_NEWSLOT},      {u"+=", TK_PLUSEQ},    {u"-=", TK_MINUSEQ},    {u"<<", TK_SHIFTL}, {u">>", TK_SHIFTR},
    {u"::", TK_DOUBLE_COLON}, {u"++", TK_PLUSPLUS},  {u"--", TK_MINUSMINUS}, {u"*=", TK_MULEQ},  {u"/=", TK_DIVEQ},
    {u"%=", TK_MODEQ},        {u"</", TK_ATTR_OPEN}, {u"/>", TK_ATTR_CLOSE},
};

// Escapes in string and character literals that stand for one character.
constexpr std::pair<char16_t, char16_t> SIMPLE_ESCAPES[] = {
    {u't', u'\t'}, {u'a', u'\a'}, {u'b', u'\b'},  {u'n', u'\n'}, {u'r', u'\r'},  {u'v', u'\v'},
    {u'f', u'\f'}, {u'0', u'\0'}, {u'\\', u'\\'}, {u'"', u'"'},  {u'\'', u'\''},
};

// Hexadecimal digits of an integer: 32 bits in enum headers, 64 in Squirrel.
constexpr size_t MAX_HEX_DIGITS = 8;
constexpr size_t MAX_SQUIRREL_HEX_DIGITS = 16;
// The largest Unicode code point; a \U escape above it fails.
constexpr char32_t LAST_CODE_POINT = 0x10FFFF;

bool IsDigit(int32_t c)
{
    // ASCII only, so non-ASCII letters and digits never start or continue identifiers and numbers.
    return c >= '0' && c <= '9';
}

bool IsIdentifierStart(int32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdentifierPart(int32_t c)
{
    return IsIdentifierStart(c) || IsDigit(c);
}

} // namespace

CLexer::CLexer(std::string_view text, ELexerDialect dialect) : CLexer(Utf8ToUtf16(text), dialect) {}

CLexer::CLexer(std::u16string text, ELexerDialect dialect) : m_Text(std::move(text)), m_Dialect(dialect) {}

int32_t CLexer::Peek(size_t offset) const
{
    // -1 marks the end of the text, and every scanner treats it as end of input.
    return m_Position + offset < m_Text.size() ? m_Text[m_Position + offset] : -1;
}

void CLexer::Advance()
{
    // Line counting happens only when a line break passes through here.
    if (m_Text[m_Position++] == '\n')
    {
        ++m_Line;
        m_LineStart = m_Position;
    }
}

int32_t CLexer::Accept(int32_t token, size_t length)
{
    // The token text is taken from the current position before it advances, and the token id is
    // returned for the caller to pass on.
    m_TokenText16 = m_Text.substr(m_Position, length);
    m_TokenText = Utf16ToUtf8(m_TokenText16);
    m_Position += length;
    return m_Token = token;
}

int32_t CLexer::Fail(const char* message)
{
    m_Error = message;
    // Setting m_Token to TK_ERROR is what makes Lex stop at the next call.
    return m_Token = TK_ERROR;
}

int32_t CLexer::Lex()
{
    if (m_Token == TK_ERROR)
        return TK_ERROR;
    m_TokenText.clear();
    m_TokenText16.clear();
    for (;;)
    {
        int32_t c = Peek();
        // Recorded on every pass, so the position is that of the token's first character after
        // skipped space. Columns are 1-based and count UTF-16 units: "  x" puts x in column 3.
        m_TokenLine = m_Line;
        m_TokenColumn = static_cast<int>(m_Position - m_LineStart) + 1;
        switch (c)
        {
        case -1:
            return m_Token = TK_EOF;
        case '\n':
        case ' ':
        case '\t':
        case '\r':
            Advance();
            continue;
        // '#' starts a line comment in both dialects.
        case '#':
            SkipLine();
            continue;
        case '/':
            if (Peek(1) == '/')
            {
                SkipLine();
                continue;
            }
            if (Peek(1) == '*')
            {
                if (!SkipBlockComment())
                    return Fail("missing \"*/\" in comment");
                continue;
            }
            // A lone '/' goes to the operator scan, which also matches "/=" and "/>".
            return LexOperatorOrCharacter();
        case '"':
        case '\'':
            return LexString(static_cast<char16_t>(c));
        case '@':
            // Verbatim strings exist only in Squirrel; elsewhere '@' is an ordinary character
            // token.
            if (IsSquirrel() && Peek(1) == '"')
                return LexVerbatimString();
            return LexOperatorOrCharacter();
        default:
            // Digits are tested first, so a token that starts with a digit is always a number,
            // never an identifier.
            if (IsDigit(c))
                return LexNumber();
            if (IsIdentifierStart(c))
                return LexIdentifier();
            return LexOperatorOrCharacter();
        }
    }
}

void CLexer::SkipLine()
{
    // In Squirrel a backslash right before the line end carries the comment on.
    for (int32_t c; (c = Peek()) != -1; Advance())
    {
        if (c != '\n')
            continue;
        // The character before the line break decides: "\\\n" or "\\\r\n" continues the comment in
        // Squirrel. The break itself is left for Lex to consume.
        const bool bContinued = IsSquirrel() && m_Position > 0 &&
                                (m_Text[m_Position - 1] == '\\' ||
                                 (m_Text[m_Position - 1] == '\r' && m_Position > 1 && m_Text[m_Position - 2] == '\\'));
        if (!bContinued)
            return;
    }
}

bool CLexer::SkipBlockComment()
{
    m_Position += 2;
    for (;;)
    {
        int32_t c = Peek();
        if (c == -1)
            return false;
        if (c == '*' && Peek(1) == '/')
        {
            m_Position += 2;
            return true;
        }
        // Advance is used here so that line breaks inside the comment are counted.
        Advance();
    }
}

int32_t CLexer::LexIdentifier()
{
    // Starts at 1 because Lex has already checked the first character.
    size_t length = 1;
    while (IsIdentifierPart(Peek(length)))
        ++length;
    if (length > MAX_IDENTIFIER_LENGTH)
        return Fail("identifier too long");
    Accept(TK_IDENTIFIER, length);
    const KeywordMap& keywords = IsSquirrel() ? SQUIRREL_KEYWORDS : ENUM_HEADER_KEYWORDS;
    // The keyword lookup uses the accepted text; a match only replaces the token id, and the text
    // stays in m_TokenText.
    if (auto keyword = keywords.find(m_TokenText); keyword != keywords.end())
        m_Token = keyword->second;
    return m_Token;
}

int32_t CLexer::LexNumber()
{
    // "0x1F" is hexadecimal and "017" is octal, while "0" alone or "0.5" is decimal.
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X'))
        return LexHexNumber();
    if (Peek() == '0' && IsDigit(Peek(1)))
        return LexOctalNumber();

    // Decimal digits, with at most one "." before an optional exponent. Integers
    // wrap at 64 bits (enum headers read the low 32).
    bool bFloat = false;
    bool bExponent = false;
    uint64_t value = 0;
    size_t length = 0;
    for (;; ++length)
    {
        int32_t c = Peek(length);
        if (IsDigit(c))
        {
            value = value * 10 + static_cast<uint64_t>(c - '0');
            continue;
        }
        // In enum headers any '.' is taken, so "1.2.3" fails. In Squirrel a '.' belongs to the
        // number only if it is the first and a digit or an exponent follows, so "1.2.3" lexes as
        // "1.2" and "1.x" as "1".
        if (c == '.' && (!IsSquirrel() || (!bFloat && IsFractionAt(length + 1))))
        {
            if (bFloat)
                return Fail("invalid numeric format");
            bFloat = true;
            continue;
        }
        if ((c == 'e' || c == 'E') && !bExponent)
        {
            bFloat = bExponent = true;
            // Trace for "1e+5": at 'e' length is 1, the sign makes it 2, the loop's increment
            // moves to 3 for '5', and the token is 4 units long. "1e" fails because a digit must
            // follow.
            if (Peek(length + 1) == '+' || Peek(length + 1) == '-')
                ++length;
            if (!IsDigit(Peek(length + 1)))
                return Fail("exponent expected");
            continue;
        }
        break;
    }
    Accept(bFloat ? TK_FLOAT : TK_INTEGER, length);
    m_Integer = value;
    // A float's value is parsed from the token text; an integer's float value is its converted
    // integer.
    m_Float = bFloat ? ParseDouble(m_TokenText) : static_cast<double>(value);
    return m_Token;
}

bool CLexer::IsFractionAt(size_t offset) const
{
    int32_t c = Peek(offset);
    if (IsDigit(c))
        return true;
    if (c != 'e' && c != 'E')
        return false;
    if (Peek(offset + 1) == '+' || Peek(offset + 1) == '-')
        ++offset;
    return IsDigit(Peek(offset + 1));
}

int32_t CLexer::LexHexNumber()
{
    uint64_t value = 0;
    size_t digits = 0;
    // Every hex digit is counted before the limit is checked, so "0x123456789" (nine digits) fails
    // in enum headers rather than stopping early.
    for (int digit; (digit = HexDigitValue(Peek(2 + digits))) >= 0; ++digits)
        value = value << 4 | static_cast<uint64_t>(digit);
    if (digits == 0)
        return Fail("invalid numeric format");
    if (digits > (IsSquirrel() ? MAX_SQUIRREL_HEX_DIGITS : MAX_HEX_DIGITS))
        return Fail("too many digits for an Hex number");
    Accept(TK_INTEGER, 2 + digits);
    m_Integer = value;
    return m_Token;
}

int32_t CLexer::LexOctalNumber()
{
    uint64_t value = 0;
    size_t length = 1; // the leading "0"
    // For example, "017" gives 15, while "019" fails at '9'.
    for (int32_t c; IsDigit(c = Peek(length)); ++length)
    {
        if (c > '7')
            return Fail("invalid octal number");
        value = value << 3 | static_cast<uint64_t>(c - '0');
    }
    Accept(TK_INTEGER, length);
    m_Integer = value;
    return m_Token;
}

int32_t CLexer::LexString(char16_t delimiter)
{
    std::u16string value;
    // Skips the opening delimiter.
    ++m_Position;
    for (;;)
    {
        int32_t c = Peek();
        if (c == -1)
            return Fail("error parsing the string");
        // A string cannot span lines in either dialect.
        if (c == '\n')
            return Fail(IsSquirrel() ? "newline in a constant" : "error parsing the string");
        ++m_Position;
        if (c == delimiter)
            break;
        if (c != '\\')
        {
            value += static_cast<char16_t>(c);
            continue;
        }
        // The default message, which ReadEscape may replace with a Squirrel-specific one.
        const char* failure = "error parsing the string";
        if (!ReadEscape(value, failure))
            return Fail(failure);
    }
    return FinishString(delimiter, std::move(value));
}

int32_t CLexer::LexVerbatimString()
{
    // @"...": no escapes, line breaks kept, and "" for one quotation mark.
    std::u16string value;
    // Skips the '@' and the opening '"'.
    m_Position += 2;
    for (;;)
    {
        int32_t c = Peek();
        if (c == -1)
            return Fail("error parsing the string");
        Advance();
        // A doubled quote is kept as one: @"a""b" gives a"b, while a single '"' ends the string.
        if (c == '"')
        {
            if (Peek() != '"')
                break;
            ++m_Position;
        }
        value += static_cast<char16_t>(c);
    }
    return FinishString('"', std::move(value));
}

int32_t CLexer::FinishString(char16_t delimiter, std::u16string value)
{
    m_TokenText = Utf16ToUtf8(value);
    m_TokenText16 = std::move(value);
    // Double quotes give a string literal. Single quotes give a character literal returned as
    // TK_INTEGER with the character's code, so 'A' gives 65 and both '' and 'ab' fail.
    if (delimiter == '"')
        return m_Token = TK_STRING_LITERAL;

    // A character literal is one character, surrogate pairs included.
    const std::u16string& text = m_TokenText16;
    if (text.size() == 1)
        m_Integer = text[0];
    else if (text.size() == 2 && IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]))
        m_Integer = CombineSurrogates(text[0], text[1]);
    else
        return Fail("error parsing the string");
    m_Float = static_cast<double>(m_Integer);
    return m_Token = TK_INTEGER;
}

bool CLexer::ReadEscape(std::u16string& value, const char*& failure)
{
    int32_t c = Peek();
    ++m_Position;
    if (c == 'x' || (IsSquirrel() && c == 'u'))
    {
        // One to four hexadecimal digits: one UTF-16 code unit.
        if (ReadCodeUnitEscape(value, 4))
            return true;
        // Enum headers keep the generic message the caller passed in.
        failure = IsSquirrel() ? "invalid escape" : failure;
        return false;
    }
    if (IsSquirrel() && c == 'U')
    {
        if (ReadCodePointEscape(value))
            return true;
        failure = "invalid escape";
        return false;
    }
    for (const auto& [letter, character] : SIMPLE_ESCAPES)
        if (c == letter)
        {
            value += character;
            return true;
        }
    if (IsSquirrel())
        failure = "unrecognised escape char";
    return false;
}

bool CLexer::ReadCodeUnitEscape(std::u16string& value, size_t maxDigits)
{
    uint32_t unit = 0;
    size_t digits = 0;
    // Reads at most maxDigits digits, so "\x0041" gives 'A', and "\x41B" takes all three digits as
    // 0x41B.
    for (int digit; digits < maxDigits && (digit = HexDigitValue(Peek())) >= 0; ++digits, ++m_Position)
        unit = unit << 4 | static_cast<uint32_t>(digit);
    value += static_cast<char16_t>(unit);
    return digits > 0;
}

bool CLexer::ReadCodePointEscape(std::u16string& value)
{
    // One to eight hexadecimal digits: a code point, as one unit or a surrogate pair.
    char32_t codePoint = 0;
    size_t digits = 0;
    for (int digit; digits < 8 && (digit = HexDigitValue(Peek())) >= 0; ++digits, ++m_Position)
        codePoint = codePoint << 4 | static_cast<char32_t>(digit);
    // No digits, or a value above 0x10FFFF, fails.
    if (digits == 0 || codePoint > LAST_CODE_POINT)
        return false;
    if (codePoint < 0x10000)
    {
        value += static_cast<char16_t>(codePoint);
        return true;
    }
    // For example, U+1F600 minus 0x10000 is 0xF600, which gives the high unit 0xD83D and the low
    // unit 0xDE00.
    codePoint -= 0x10000;
    value += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    value += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    return true;
}

int32_t CLexer::LexOperatorOrCharacter()
{
    std::u16string_view rest = std::u16string_view(m_Text).substr(m_Position);
    // Because the table lists longer operators first, the first match here is the longest.
    for (const SOperator& op : OPERATORS)
        if (rest.starts_with(op.m_Text))
            return Accept(op.m_Token, op.m_Text.size());

    int32_t c = Peek();
    // A character outside the Basic Multilingual Plane becomes one token whose id is its code
    // point.
    if (IsHighSurrogate(c) && IsLowSurrogate(Peek(1)))
        return Accept(CombineSurrogates(c, Peek(1)), 2);
    // Any other character is its own token id, so '+' yields the token '+'.
    return Accept(c, 1);
}

} // namespace Tessel3D

/*
 * Reads the header block at the start of a mail message and records the sender, the recipients,
 * the subject, the thread topic, the mailer and the date. TLineReader hands out one line at a time
 * and never reads past kMaxHeaderBlock bytes. LoadFromStream joins continuation lines onto their
 * header, decodes encoded words with DecodeEncodedWords (which uses DecodeWord, DecodeQ and
 * DecodeBase64), and files each header listed in kHeaders by its kind. Address lists also go
 * through SplitAddresses, and dates through MailDateToIso. Reading stops at the first empty line,
 * at a line that does not look like a header, or where the stream or the cap ends.
 */
#include "metadata/document/EmlMeta.h"

#include "metadata/toolkit/AnsiCodeSet.h"
#include "metadata/toolkit/StreamText.h"
#include "platform/DateTime.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

// A message begins with its header block (RFC 822 style), ended by the first empty line:
//   Name: value
//    continued value (a line that begins with a blank or a tab)
// Values may hold encoded words (RFC 2047): "=?" charset "?" Q or B "?" encoded text "?=".

namespace qorv::document {

namespace {

// The header block is read in pieces until its end; a "message" without one (any file named .eml) is not read
// further than this.
constexpr std::int64_t kReadChunk = 64 * 1024;
// Caps the total bytes TLineReader takes from the stream, which is 16 pieces of kReadChunk. A
// header block longer than this is cut at the cap, and its last partial line is still returned as
// a line.
constexpr std::int64_t kMaxHeaderBlock = 1024 * 1024;

// Chooses how a header's value is stored: as it stands, split into names and addresses as well, or
// converted to an ISO date.
enum class THeaderKind { Plain, Email, DateTime };

// One header this reader keeps; Name is matched against the header name after it is lower-cased.
struct THeaderRow {
    std::string_view Name; // lower case
    THeaderKind Kind;
};

// A header not listed here is still unfolded and decoded, and then dropped.
constexpr std::array<THeaderRow, 8> kHeaders = {{
    {"from", THeaderKind::Email},
    {"to", THeaderKind::Email},
    {"cc", THeaderKind::Email},
    {"bcc", THeaderKind::Email},
    {"subject", THeaderKind::Plain},
    {"thread-topic", THeaderKind::Plain},
    {"date", THeaderKind::DateTime},
    {"x-mailer", THeaderKind::Plain},
}};

// The index plus one is the month number; "may" is at index 4, so it gives month 5.
constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

// Every byte up to and including the space counts as blank, so tabs, CR, LF and NUL do too. The
// unsigned cast keeps bytes of 0x80 and above from counting as blanks.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Trims blanks at both ends; TrimLeft alone is used for values, whose trailing blanks stay.
std::string_view TrimHeaderText(std::string_view text) {
    text = TrimLeft(text);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Always returns at least one part, and n separators give n + 1 parts. Separators next to each
// other give empty parts, so "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The lines of the stream, split at CR, LF and CR LF and read as US-ASCII, pulled one at a time so that only the
// header block is read.
class TLineReader {
public:
    // Only a reference is kept, so the stream must outlive the reader.
    explicit TLineReader(TReaderStream& stream) : stream_(stream) {}

    // The next line without its line break, or nullopt once neither the buffer nor the stream has
    // anything left.
    std::optional<std::string> Next() {
        for (;;) {
            // The search starts again from position_ on every round, because Fill moves the unread
            // bytes to the front and appends new ones.
            const std::size_t end = buffer_.find_first_of("\r\n", position_);
            // A CR at the end of what is read may be the first half of a CR LF.
            if (end != std::string::npos && !(buffer_[end] == '\r' && end + 1 == buffer_.size() && Fill())) {
                std::string line =
                    DecodeText(std::string_view(buffer_).substr(position_, end - position_), TTextEncoding::Ascii);
                position_ = end + 1;
                // CR LF counts as one break, so "a\r\nb" gives "a" and "b", not "a", "" and "b".
                if (buffer_[end] == '\r' && position_ < buffer_.size() && buffer_[position_] == '\n') ++position_;
                return line;
            }
            // No break is in the buffer and nothing more can be read, so what is left forms the
            // last line without a terminator. The call after that gives nullopt.
            if (end == std::string::npos && !Fill()) {
                if (position_ >= buffer_.size()) return std::nullopt;
                std::string line = DecodeText(std::string_view(buffer_).substr(position_), TTextEncoding::Ascii);
                position_ = buffer_.size();
                return line;
            }
        }
    }

private:
    // Appends the next piece of the stream; false at its end or at the cap. Moves the unread bytes to the front.
    bool Fill() {
        // read_ counts every byte taken from the stream, so the cap bounds the whole header block,
        // not one line.
        if (stream_.AtEnd() || read_ >= kMaxHeaderBlock) return false;
        // Dropping the bytes already returned keeps the buffer to the unread part plus the new
        // piece. position_ becomes 0, so offsets found before this call are stale.
        buffer_.erase(0, position_);
        position_ = 0;
        const std::string piece = stream_.ReadAtMost(std::min(kReadChunk, kMaxHeaderBlock - read_));
        read_ += static_cast<std::int64_t>(piece.size());
        buffer_ += piece;
        // An empty piece reports the end, so Next cannot loop forever on a stream that gives
        // nothing.
        return !piece.empty();
    }

    TReaderStream& stream_;
    // Bytes read but not yet returned start at position_.
    std::string buffer_;
    std::size_t position_ = 0;
    std::int64_t read_ = 0;
};

// Accepts upper- and lower-case digits and gives -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Q decoding: "_" becomes a space and "=41" becomes the byte 0x41. A pair that is not hex, such as
// "=ZZ", gives "?" and consumes both characters. An "=" with fewer than two characters after it is
// kept as it stands.
std::string DecodeQ(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            bytes += ' ';
        } else if (text[i] == '=' && i + 2 < text.size()) {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            bytes += high < 0 || low < 0 ? '?' : static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Characters outside the alphabet (line breaks, blanks) are passed over; padding ends the data.
std::string DecodeBase64(std::string_view text) {
    std::string bytes;
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (const char c : text) {
        if (c == '=') break;
        const int digit = Base64Digit(c);
        if (digit < 0) continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(digit);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            // The mask takes exactly the 8 bits just above the bitCount bits still pending.
            bytes += static_cast<char>((bits >> bitCount) & 0xFF);
        }
    }
    return bytes;
}

// One encoded word, "=?" to "?=" included; the word as it stands when it is not one this reader decodes.
std::string DecodeWord(std::string_view word) {
    // Strips "=?" and "?=". DecodeEncodedWords only passes words with both "?" separators, so the
    // word is at least 6 characters long. Encoded text holding a further "?" gives more than 3
    // parts and is kept undecoded.
    const std::vector<std::string_view> parts = SplitAt(word.substr(2, word.size() - 4), '?');
    if (parts.size() != 3) return std::string(word);
    const std::string charset = AsciiLowerCase(parts[0]);
    const std::string encoding = AsciiLowerCase(parts[1]);
    std::string bytes;
    if (encoding == "q")
        bytes = DecodeQ(parts[2]);
    else if (encoding == "b")
        bytes = DecodeBase64(parts[2]);
    else
        return std::string(word);
    // UTF-8 text needs no conversion; bytes in a charset IsKnownCodeSet rejects are returned as
    // decoded, without conversion.
    if (charset == "utf-8" || !IsKnownCodeSet(charset)) return bytes;
    return ConvertCodeSetToUtf8(bytes, charset);
}

// Display names and addresses of an address list, each joined with ",". Commas inside double quotes belong to a
// display name.
std::pair<std::string, std::string> SplitAddresses(std::string_view value) {
    std::string masked(value);
    bool quoted = false;
    // Commas inside quotes become tabs for the split and turn back into commas in each part
    // afterwards.
    for (char& c : masked) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && quoted)
            c = '\t';
    }
    std::string names;
    std::string addresses;
    for (const std::string_view rawPart : SplitAt(masked, ',')) {
        std::string part(TrimHeaderText(rawPart));
        std::replace(part.begin(), part.end(), '\t', ',');
        std::string name = part;
        std::string address = part;
        // With no "<…>" pair, the whole part serves as both the name and the address. With one,
        // the address is what lies between the brackets, and the name is the text before "<", or
        // the address when that text is empty.
        const std::size_t open = part.find('<');
        const std::size_t close = open == std::string::npos ? open : part.find('>', open + 1);
        if (close != std::string::npos) {
            address = part.substr(open + 1, close - open - 1);
            name = std::string(TrimHeaderText(std::string_view(part).substr(0, open)));
            if (name.empty()) name = address;
        }
        // Empty parts, such as those from a trailing comma or from "<>", are left out of both
        // lists, so the names and addresses stay paired by position.
        if (address.empty()) continue;
        if (!addresses.empty()) {
            names += ',';
            addresses += ',';
        }
        names += name;
        addresses += address;
    }
    return {names, addresses};
}

} // namespace

// A value without a complete "=?…?…?…?=" keeps everything from the incomplete opener onwards as it
// stands.
std::string DecodeEncodedWords(std::string_view value) {
    std::string text;
    std::size_t scan = 0;
    for (;;) {
        // Each round finds "=?", then the "?" ending the charset, then the "?" ending the
        // encoding, then the "?=" after them. If any of these is missing, the search stops.
        const std::size_t start = value.find("=?", scan);
        if (start == std::string_view::npos) break;
        const std::size_t charsetEnd = value.find('?', start + 2);
        const std::size_t encodingEnd =
            charsetEnd == std::string_view::npos ? charsetEnd : value.find('?', charsetEnd + 1);
        const std::size_t end = encodingEnd == std::string_view::npos ? encodingEnd : value.find("?=", encodingEnd + 1);
        if (end == std::string_view::npos) break;
        // The text between encoded words is copied unchanged, blanks included.
        text += value.substr(scan, start - scan);
        text += DecodeWord(value.substr(start, end + 2 - start));
        scan = end + 2;
    }
    text += value.substr(scan);
    return text;
}

// A leading weekday is dropped up to the comma. The rest must have at least five space-separated
// parts (day, month, year, time and zone), and the time must have three parts, or the value is
// returned unchanged.
std::optional<std::string> MailDateToIso(std::string_view value) {
    std::string_view rest = value;
    if (const std::size_t comma = rest.find(','); comma != std::string_view::npos)
        rest = TrimHeaderText(rest.substr(comma + 1));
    std::vector<std::string_view> parts;
    for (const std::string_view part : SplitAt(rest, ' '))
        if (!part.empty()) parts.push_back(part);
    if (parts.size() < 5) return std::string(value);
    const std::vector<std::string_view> time = SplitAt(parts[3], ':');
    if (time.size() != 3) return std::string(value);

    const std::int32_t day = MetaTextToInteger(parts[0]);
    const std::string monthName = AsciiLowerCase(parts[1]);
    const auto found = std::find(kMonths.begin(), kMonths.end(), monthName);
    // An unknown month name gives month 0, which IsValidDate is given as it is.
    const int month = found == kMonths.end() ? 0 : static_cast<int>(found - kMonths.begin()) + 1;
    const std::int32_t year = MetaTextToInteger(parts[2]);
    const std::int32_t hour = MetaTextToInteger(time[0]);
    const std::int32_t minute = MetaTextToInteger(time[1]);
    const std::int32_t second = MetaTextToInteger(time[2]);
    const std::string_view zone = parts[4];
    // The zone "-0530" gives the sign "-", 5 hours from its characters 1 and 2, and 30 minutes
    // from characters 3 and 4, written as "-05:30". Any first character other than "-" gives "+".
    const char* sign = zone.front() == '-' ? "-" : "+";
    const std::int32_t zoneHours = MetaTextToInteger(zone.substr(1, 2));
    // std::min keeps substr within the zone text when it is shorter than three characters.
    const std::int32_t zoneMinutes = MetaTextToInteger(zone.substr(std::min<std::size_t>(3, zone.size()), 2));
    if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute, second, 0)) return std::nullopt;

    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%s%.2d:%.2d", year, month, day, hour, minute, second,
                  sign, zoneHours, zoneMinutes);
    return std::string(text);
}

// Values are stored under the header name as written in the message, so its case decides the key:
// "From" gives From, FromName and FromEmail.
void TEmlMeta::LoadFromStream(TReaderStream& stream) {
    TLineReader lines(stream);
    std::optional<std::string> line = lines.Next();
    while (line && !line->empty()) {
        const std::size_t colon = line->find(':');
        // A line with no colon, or one that starts with a colon, ends the header block; the values
        // read so far stay.
        if (colon == std::string::npos || colon == 0) return;
        const std::string name = line->substr(0, colon);
        std::string value(TrimLeft(std::string_view(*line).substr(colon + 1)));
        // The next line is read before the value is handled, so the skipped-header path at the
        // "continue" below already points at the following header.
        line = lines.Next();
        // Only lines that start with a space or a tab continue a header; an empty line ends the
        // block.
        while (line && !line->empty() && (line->front() == ' ' || line->front() == '\t')) {
            value += TrimLeft(*line);
            line = lines.Next();
        }
        // Decoding runs after unfolding, so an encoded word split over folded lines is whole again
        // by now.
        value = DecodeEncodedWords(value);

        const std::string lowerName = AsciiLowerCase(name);
        const auto row = std::find_if(kHeaders.begin(), kHeaders.end(),
                                      [&](const THeaderRow& header) { return header.Name == lowerName; });
        if (row == kHeaders.end()) continue;
        switch (row->Kind) {
        case THeaderKind::DateTime:
            // A date whose parts form no real date and time is left unset; the other headers are still read.
            if (const std::optional<std::string> iso = MailDateToIso(value)) AddValue("DateTime", *iso);
            break;
        case THeaderKind::Email: {
            // Address headers store three values: the raw list, the display names and the bare
            // addresses.
            AddValue(name, value);
            const auto [names, addresses] = SplitAddresses(value);
            AddValue(name + "Name", names);
            AddValue(name + "Email", addresses);
            break;
        }
        case THeaderKind::Plain:
            AddValue(name, value);
            break;
        }
    }
}

} // namespace qorv::document

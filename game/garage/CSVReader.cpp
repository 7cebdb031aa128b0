/*
 * Turns CSV text into rows of typed cells, and such cells back into text. Read splits the content
 * into lines and fields, takes the first line as the column names and passes the other fields to
 * ParseValue, which tries int, then float, and otherwise keeps a string. The split functions
 * return views into the caller's text, which must outlive them, whereas the finished table holds
 * its own copies. GetDataByCode then finds a row by its CODE cell.
 */
#include "game/garage/CSVReader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

/// Optional sign, decimal digits, surrounding white space; within 32 bits.
std::optional<int> ParseInt(std::string_view s) {
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (!IsDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
        // Checked after each digit, so a long run can't overflow v. The limit is one above the
        // largest int because the sign is applied later: -2147483648 is accepted, 2147483648 is
        // refused below.
        if (v > 2147483648LL) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return std::nullopt;
    return static_cast<int>(v);
}

/// Surrounding white space, a sign, digits with "," group separators (after a digit, before the
/// point), a point, an exponent; or the words NaN and Infinity in any case.
std::optional<float> ParseFloat(std::string_view s) {
    s = Trim(s);
    if (EqualsNoCase(s, "NaN")) return std::nanf("");
    if (EqualsNoCase(s, "Infinity") || EqualsNoCase(s, "+Infinity")) return INFINITY;
    if (EqualsNoCase(s, "-Infinity")) return -INFINITY;
    std::string clean;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        // A plus is dropped, as std::from_chars does not accept a leading one.
        if (s[i] == '-') clean += '-';
        ++i;
    }
    bool digits = false;
    // The size of the groups is not checked: 1,250 and 12,50 both read as 1250.
    while (i < s.size() && (IsDigit(s[i]) || (s[i] == ',' && digits))) {
        if (s[i] != ',') clean += s[i], digits = true;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        clean += '.';
        ++i;
        while (i < s.size() && IsDigit(s[i])) clean += s[i++], digits = true;
    }
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        size_t start = j;
        while (j < s.size() && IsDigit(s[j])) exp += s[j++];
        // Without exponent digits i stays on the e, so "5e" fails the end check below and remains
        // text.
        if (j > start) {
            clean += exp;
            i = j;
        }
    }
    if (i != s.size()) return std::nullopt;
    float f = 0;
    auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), f);
    if (ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero, as the runtime's own parser does.
        size_t e = clean.find('e');
        // from_chars leaves f unchanged when out of range, so the exponent's sign picks the
        // result: 1e50 gives infinity, -1e-60 gives -0.
        bool large = e == std::string::npos || clean[e + 1] != '-';
        bool negative = clean.front() == '-';
        return large ? (negative ? -INFINITY : INFINITY) : (negative ? -0.0f : 0.0f);
    }
    if (ec != std::errc() || end != clean.data() + clean.size()) return std::nullopt;
    return f;
}

}  // namespace

std::string CSVValueText(const CSVValue& v) {
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    float f = std::get<float>(v);
    // NaN and the infinities must leave here, since the code below expects digits and an exponent.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    if (f == 0) return std::signbit(f) ? "-0" : "0";
    // Shortest digits that read back as the same float, written plainly unless very large or small.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    size_t e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    int exponent = std::atoi(sci.c_str() + e + 1);
    bool negative = mantissa.front() == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    std::string out = negative ? "-" : "";
    // 1e15 is written as 1E+15 and 0.000001 as 1E-06, while 0.00001 still appears plainly.
    if (exponent >= 15 || exponent < -5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += fmt::format("E{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out;
    }
    // The exponent places the point. 0.05 has the digits 5 and exponent -2, so one zero goes
    // before the 5; 1500 has 15 and 3 and gets two zeros appended; 1234.5 has 12345 and 3 and is
    // cut after four digits.
    if (exponent < 0) {
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
        out += digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return out;
}

// The first match wins when codes repeat. A CODE cell that was parsed as a number is not compared.
// The pointer refers into dict, so it holds only while dict is unchanged.
const CSVObject::Row* CSVObject::GetDataByCode(std::string_view code) const {
    for (const auto& row : dict) {
        auto it = row.find("CODE");
        if (it == row.end()) continue;
        auto* text = std::get_if<std::string>(&it->second);
        if (text && *text == code) return &row;
    }
    return nullptr;
}

std::vector<std::string_view> CSVReader::SplitLines(std::string_view content) {
    std::vector<std::string_view> lines;
    size_t start = 0, i = 0;
    while (i < content.size()) {
        char c = content[i];
        if (c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        lines.push_back(content.substr(start, i - start));
        // A carriage return and a line feed in either order are one break.
        bool pair = i + 1 < content.size() && (content[i + 1] == '\n' || content[i + 1] == '\r') && content[i + 1] != c;
        i += pair ? 2 : 1;
        start = i;
    }
    // The rest after the last break is added even when empty, so content ending in a line break
    // yields an empty last line.
    lines.push_back(content.substr(start));
    return lines;
}

std::vector<std::string_view> CSVReader::SplitFields(std::string_view line) {
    // A comma splits when the quotes after it, up to the end of the line, are even in number.
    // Walking from the end keeps that count in one variable instead of a scan per comma.
    std::vector<size_t> cuts;
    size_t quotesAfter = 0;
    // In a,"b,c",d the comma before d has no quotes after it and cuts, the one between b and c has
    // one and doesn't, and the one after a has two and cuts.
    for (size_t i = line.size(); i-- > 0;) {
        if (line[i] == '"') ++quotesAfter;
        else if (line[i] == ',' && quotesAfter % 2 == 0) cuts.push_back(i);
    }
    std::vector<std::string_view> fields;
    fields.reserve(cuts.size() + 1);
    size_t start = 0;
    // The cuts were collected from right to left, so reading them backwards restores the field
    // order.
    for (size_t k = cuts.size(); k-- > 0;) {
        fields.push_back(line.substr(start, cuts[k] - start));
        start = cuts[k] + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

CSVValue CSVReader::ParseValue(std::string_view field) {
    while (!field.empty() && field.front() == '"') field.remove_prefix(1);
    while (!field.empty() && field.back() == '"') field.remove_suffix(1);
    std::string value;
    value.reserve(field.size());
    for (char c : field)
        if (c != '\\') value += c;
    // Int comes first because ParseFloat would accept the same digits: 7 stays an int, while 7.0
    // and 2147483648 become floats.
    if (auto i = ParseInt(value)) return *i;
    if (auto f = ParseFloat(value)) return *f;
    return value;
}

CSVObject CSVReader::Read(std::string_view content) {
    CSVObject table;
    auto lines = SplitLines(content);
    if (lines.size() <= 1) return table;
    auto header = SplitFields(lines[0]);
    std::vector<CSVObject::Row> rows;
    for (size_t l = 1; l < lines.size(); ++l) {
        auto fields = SplitFields(lines[l]);
        // Drops blank lines along with rows whose first field is empty.
        if (fields.empty() || fields[0].empty()) continue;
        CSVObject::Row row;
        // A short row simply lacks its last columns, and surplus fields are ignored. When a column
        // name repeats, the later field replaces the earlier one.
        for (size_t j = 0; j < header.size() && j < fields.size(); ++j)
            row.insert_or_assign(std::string(header[j]), ParseValue(fields[j]));
        rows.push_back(std::move(row));
    }
    table.SetDictionary(std::move(rows));
    return table;
}

#pragma once
// The small CSV reader behind the translation tables: a header row, then one row per line, each
// value stored as an int, a float or a text. Fields split at commas outside double quotes; quotes
// are not unescaped, only stripped from both ends, and backslashes are dropped.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

/// One cell: a 32-bit integer, a single-precision float or a text.
using CSVValue = std::variant<int, float, std::string>;

/// The text a cell reads back as: integers in decimal, floats in their shortest form (1.50 -> "1.5").
std::string CSVValueText(const CSVValue& v);

/// A parsed table: rows in file order, each mapping a column name to its value.
class CSVObject {
public:
    using Row = std::unordered_map<std::string, CSVValue>;

    /// The rows in the file's order.
    std::vector<Row> dict;

    /// Replaces the rows.
    void SetDictionary(std::vector<Row> list) { dict = std::move(list); }
    /// The first row whose "CODE" value is the text `code` (a code stored as a number never
    /// matches), or null.
    const Row* GetDataByCode(std::string_view code) const;
};

class CSVReader {
public:
    /// Parses a whole table. With one line or none the table is empty.
    static CSVObject Read(std::string_view content);

    /// The lines of `content`: "\r\n", "\n\r", "\n" and "\r" each end one line; the text after
    /// the last break is a line too (empty when the content ends with a break).
    static std::vector<std::string_view> SplitLines(std::string_view content);
    /// The fields of one line, split at every comma followed by an even number of double quotes
    /// up to the end of the line. One pass from the end, so linear in the line's length.
    static std::vector<std::string_view> SplitFields(std::string_view line);
    /// A field as stored: quotes stripped from both ends, backslashes dropped, then read as an
    /// int, else a float (exponent and "," group separators allowed), else kept as text.
    static CSVValue ParseValue(std::string_view field);
};

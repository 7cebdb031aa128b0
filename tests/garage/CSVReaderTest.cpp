// The translation-table reader: the edge cases of its field splitter and value reading, and the
// splitter checked against the comma pattern the tables were written for.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "game/garage/CSVReader.h"

namespace {

/// The table's rows as "column=value" texts, columns sorted, rows in file order.
std::vector<std::string> Rows(const CSVObject& t) {
    // Turns a table into plain strings, so that a failed comparison prints readable rows instead
    // of variants.
    std::vector<std::string> out;
    for (const auto& row : t.dict) {
        std::vector<std::string> cells;
        for (const auto& [k, v] : row) {
            // The prefix keeps types apart: 007 read as a number gives i:7, while the text 7 would
            // give s:7.
            std::string kind = std::holds_alternative<int>(v) ? "i:" : std::holds_alternative<float>(v) ? "f:" : "s:";
            cells.push_back(k + "=" + kind + CSVValueText(v));
        }
        // Sorting frees the result from the row's own iteration order. A leading space sorts
        // before letters, which is why " CONTENT" comes ahead of CODE in one of the cases.
        std::sort(cells.begin(), cells.end());
        std::string line;
        // The bar goes in only once the line holds something, so no row starts with a separator.
        for (auto& c : cells) line += (line.empty() ? "" : "|") + c;
        out.push_back(line);
    }
    return out;
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits or
// underscores.
struct Case {
    const char* name;
    const char* content;
    std::vector<std::string> rows;
};

class CSVCases : public ::testing::TestWithParam<Case> {};

// Whole lists are compared, so a row that is missing, added or out of order fails as surely as a
// wrong value.
TEST_P(CSVCases, ReadAsTheTablesExpect) { EXPECT_EQ(Rows(CSVReader::Read(GetParam().content)), GetParam().rows); }

// Each case gives a whole file and the rows it must yield. Quotes go from both ends of a field but
// stay inside it: "Say ""go""" loses one quote in front and three behind, leaving Say ""go. A
// quoted 1,000.5 stays one field and reads as the float 1000.5. 3000000000 exceeds the largest
// 32-bit int, 2147483647, so it becomes a float.
INSTANTIATE_TEST_SUITE_P(
    Reader, CSVCases,
    ::testing::Values(
        Case{"QuotedCommaStaysOneField", "CODE,CONTENT\nhi,\"Hello, rider\"\n", {"CODE=s:hi|CONTENT=s:Hello, rider"}},
        Case{"DoubledQuotesStayDoubled", "CODE,CONTENT\nq,\"Say \"\"go\"\"\"\n", {"CODE=s:q|CONTENT=s:Say \"\"go"}},
        Case{"NumbersReadBackNormalised", "CODE,CONTENT\na,007\nb,1.50\nc, -12 \nd,\"1,000.5\"\ne,1e3\n",
             {"CODE=s:a|CONTENT=i:7", "CODE=s:b|CONTENT=f:1.5", "CODE=s:c|CONTENT=i:-12", "CODE=s:d|CONTENT=f:1000.5",
              "CODE=s:e|CONTENT=f:1000"}},
        // One quote after the first comma, none after the second: only the second splits.
        Case{"UnbalancedQuoteSplitsOnlyWhereTheQuotesAfterAreEven", "CODE,CONTENT\nx,\"open,end\n",
             {"CODE=s:x,\"open|CONTENT=s:end"}},
        Case{"UnbalancedQuoteAtTheEndJoinsEveryField", "CODE,CONTENT\nx,y,z\"\n", {"CODE=s:x,y,z"}},
        Case{"DuplicateCodesKeepBothRows", "CODE,CONTENT\nk,first\nk,second\n", {"CODE=s:k|CONTENT=s:first", "CODE=s:k|CONTENT=s:second"}},
        Case{"HeaderOnlyIsEmpty", "CODE,CONTENT", {}},
        Case{"HeaderAndBreakIsEmpty", "CODE,CONTENT\r\n", {}},
        Case{"NothingIsEmpty", "", {}},
        Case{"LeadingCommaAndEmptyLinesAreSkipped", "CODE,CONTENT\n\n,orphan\nok,yes\n", {"CODE=s:ok|CONTENT=s:yes"}},
        Case{"BreaksInEitherOrderCountOnce", "CODE,CONTENT\r\na,1\n\rb,2\rc,3\r\n\r\nd,4",
             {"CODE=s:a|CONTENT=i:1", "CODE=s:b|CONTENT=i:2", "CODE=s:c|CONTENT=i:3", "CODE=s:d|CONTENT=i:4"}},
        Case{"BackslashesVanish", "CODE,CONTENT\nn,line\\nbreak\n", {"CODE=s:n|CONTENT=s:linenbreak"}},
        Case{"QuotesAtBothEndsAllGo", "CODE,CONTENT\nq,\"\"\"quoted\"\"\"\n", {"CODE=s:q|CONTENT=s:quoted"}},
        Case{"ShortLineFillsWhatItHas", "CODE,CONTENT,NOTE\nonly,one\n", {"CODE=s:only|CONTENT=s:one"}},
        Case{"ExtraFieldsBeyondTheHeaderAreDropped", "CODE,CONTENT\na,b,c\n", {"CODE=s:a|CONTENT=s:b"}},
        Case{"EqualHeaderNamesKeepTheLaterColumn", "CODE,CONTENT,CONTENT\na,old,new\n", {"CODE=s:a|CONTENT=s:new"}},
        Case{"HeaderNamesAreTakenAsWritten", "CODE, CONTENT\na,b\n", {" CONTENT=s:b|CODE=s:a"}},
        Case{"NumericCodesAreStoredAsNumbers", "CODE,CONTENT\n42,answer\n", {"CODE=i:42|CONTENT=s:answer"}},
        Case{"TooLargeForAnIntIsAFloat", "CODE,CONTENT\nbig,3000000000\n", {"CODE=s:big|CONTENT=f:3000000000"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CSVObjectTest, LookupMatchesTextCodesExactlyAndTheFirstRowWins) {
    auto t = CSVReader::Read("CODE,CONTENT\nk,first\nk,second\n42,number\nKey,upper\n");
    // Checked with ASSERT because the next line dereferences the result.
    ASSERT_NE(t.GetDataByCode("k"), nullptr);
    EXPECT_EQ(CSVValueText(t.GetDataByCode("k")->at("CONTENT")), "first");
    EXPECT_EQ(t.GetDataByCode("42"), nullptr) << "a code stored as a number never matches a text code";
    EXPECT_EQ(t.GetDataByCode("key"), nullptr);
    EXPECT_EQ(t.GetDataByCode("missing"), nullptr);
}

/// Splits as the table format's pattern does, match by match.
std::vector<std::string> PatternSplit(const std::string& line) {
    // A comma matches only when an even number of quotes follows it. In a,"b,c",d the commas are
    // followed by two, one and zero quotes, so the first and last split and the middle one does
    // not.
    static const std::regex comma(",(?=(?:[^\"]*\"[^\"]*\")*(?![^\"]*\"))");
    std::vector<std::string> out;
    size_t start = 0;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), comma); it != std::sregex_iterator(); ++it) {
        out.push_back(line.substr(start, static_cast<size_t>(it->position()) - start));
        // The lookahead consumes nothing, so a match is the comma alone and the next field starts
        // one character later.
        start = static_cast<size_t>(it->position()) + 1;
    }
    // What follows the last comma is a field even when empty: an empty line gives one field and a
    // lone comma gives two.
    out.push_back(line.substr(start));
    return out;
}

TEST(CSVSplitterTest, GivesThePatternsFieldsOnEveryLine) {
    std::vector<std::string> lines{"", ",", ",,", "\"", "a,\"b,c\",d", "\"a\",\"\"", "x,\"y", "\"\"\"a,b\"\"\",c",
                                   "a\"b\"c,d\"e", "1,2,3,\"4,5\",\"6\"\"7\",8"};
    // The fixed seed repeats the same lines on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    // Quotes and commas make up two fifths of the alphabet, so short lines often hold unbalanced
    // quotes.
    const char alphabet[] = {'a', ',', '"', ' ', '\\'};
    for (int n = 0; n < 400; ++n) {
        std::string l;
        // The length is drawn once, from 0 to 23, and then counted down.
        for (int i = static_cast<int>(rng() % 24); i-- > 0;) l += alphabet[rng() % 5];
        lines.push_back(l);
    }
    for (const auto& l : lines) {
        std::vector<std::string> got;
        for (auto f : CSVReader::SplitFields(l)) got.emplace_back(f);
        EXPECT_EQ(got, PatternSplit(l)) << "line: " << l;
    }
}

}  // namespace

/*
 * Runs tables of input and expected output through the text rules for user names, registration,
 * world names, chat text and signs, then steps a rate limiter through chosen times. The text
 * functions are called directly, without a server. The limiter is handed the time with each call,
 * so the test needs no waiting, but its calls depend on each other and their order matters.
 */
#include <gtest/gtest.h>

#include "server/game/RateLimiter.h"
#include "server/game/TextRules.h"

namespace tessera::server {
namespace {

TEST(TextRules, UserNamesAllowOnlyLettersDigitsAndUnderscores) {
    // The length limits show in the last two rows: 20 letters pass and 21 do not. At the short
    // end, two letters are too few.
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {{"alice", true},
                 {"Bob_42", true},
                 {"ab", false},
                 {"a b c", false},
                 {"x;DROP TABLE", false},
                 {"<b>me</b>", false},
                 {"", false},
                 {"名前名前", false},
                 {"abcdefghijklmnopqrst", true},
                 {"abcdefghijklmnopqrstu", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TextRules::IsValidUserName(c.name), c.valid) << c.name;
}

TEST(TextRules, NewAccountsNeedEightCharactersOfPasswordAndAnAddressWithOneAt) {
    // The refusals are compared word for word, so a change of wording in the rules has to be made
    // here as well.
    const std::string shortPassword = "Your password needs at least 8 characters.";
    const std::string badAddress = "Your e-mail address must look like name@example.com.";
    struct Case {
        const char* password;
        const char* email;
        std::string refusal;  // empty = accepted
    } cases[] = {
        {"12345678", "a@b", ""},
        {"secret123", "  me@example.com ", ""},
        {"1234567", "me@example.com", shortPassword},
        {"", "me@example.com", shortPassword},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "me@example.com", shortPassword},  // 8 bytes, 4 characters
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "me@example.com", ""},
        {"1234567", "nope", shortPassword},  // the password is named first
        {"secret123", "nope", badAddress},
        {"secret123", "@example.com", badAddress},
        {"secret123", "me@", badAddress},
        {"secret123", "me@@example.com", badAddress},
        {"secret123", "me@home@example.com", badAddress},
        {"secret123", "my name@example.com", badAddress},
        {"secret123", "me@exam\tple.com", badAddress},
        {"secret123", "null", badAddress},
        {"secret123", "", badAddress},
    };
    for (const auto& c : cases) {
        // Blanks around an address are tolerated, as in the second row, but a blank or tab inside
        // it is refused. Password length counts characters: eight two-byte letters pass, four do
        // not, although four already fill 8 bytes.
        const std::optional<std::string> why = TextRules::RegistrationRefusal(c.password, c.email);
        // No refusal becomes an empty string here, so one comparison covers accepted and refused
        // rows.
        EXPECT_EQ(why.value_or(""), c.refusal) << c.password << " / " << c.email;
    }
}

TEST(TextRules, WorldNamesAreTrimmedUpperCaseLettersAndDigits) {
    // Trimming comes before the checks, so a name of blanks only counts as empty and is refused.
    // The limit is 24 characters: A to X passes, A to Y does not.
    struct Case {
        const char* input;
        const char* expected;  // nullptr = refused
    } cases[] = {{"start", "START"},
                 {"  My2World ", "MY2WORLD"},
                 {"", nullptr},
                 {"   ", nullptr},
                 {"bad name", nullptr},
                 {"../etc", nullptr},
                 {"ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX"},
                 {"ABCDEFGHIJKLMNOPQRSTUVWXY", nullptr},
                 {"wörld", nullptr}};
    for (const auto& c : cases) {
        auto result = TextRules::NormalizeWorldName(c.input);
        if (c.expected == nullptr) {
            EXPECT_FALSE(result.has_value()) << c.input;
        } else {
            // This has to stop the test on failure, because the next line dereferences the
            // optional.
            ASSERT_TRUE(result.has_value()) << c.input;
            EXPECT_EQ(*result, c.expected);
        }
    }
}

TEST(TextRules, RichTextTagsCannotSurviveStripping) {
    // Removing only the inner tag of "<<b>b>bold" would leave "<b>bold", a new working tag, so the
    // result must be "bold". A "<" that is never closed, as in "I <3 you", stays. Tabs are dropped
    // but line breaks are kept.
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"hello", "hello"},        {"<color=red>evil</color>", "evil"}, {"<<b>b>bold", "bold"},
        {"<size=999%>big", "big"}, {"a < b and c > d", "a  d"},         {"I <3 you", "I <3 you"},
        {"tab\there", "tabhere"},  {"line\nbreak", "line\nbreak"},      {"<sprite=0><sprite index=3>", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TextRules::StripRichText(c.input, 200), c.expected) << c.input;
}

TEST(TextRules, TagsBuiltFromNestedPiecesAreRemovedAtAnyDepth) {
    // Each ">" pairs with the nearest open "<" before it. In "a<b<c>d" that removes "<c>" and
    // leaves the unclosed "<b", giving "a<bd". In "> <a" nothing pairs, so the text is unchanged.
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"<a<b>c>kept", "kept"},
        {"<<b><i>>x", "x"},
        {"<co<b>lor=red>x</co</b>lor>", "x"},
        {"> <a", "> <a"},
        {"a<b<c>d", "a<bd"},
        // A whole message of nested brackets, as large as one frame allows.
        {std::string(8000, '<') + "x" + std::string(8000, '>') + "end", "end"},
        {std::string(8000, '<') + "open", std::string(200, '<')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextRules::StripRichText(c.input, 200), c.expected) << c.input.substr(0, 40);
}

TEST(TextRules, StrippingCutsLongTextOnACharacterBoundary) {
    std::string text = "ab" + std::string("\xC3\xA9");  // "abé": é takes two bytes
    // The text is 4 bytes long. A limit of 3 would fall inside the last letter, so the cut moves
    // back to 2 bytes.
    EXPECT_EQ(TextRules::StripRichText(text, 3), "ab");
    EXPECT_EQ(TextRules::StripRichText(text, 4), text);
}

TEST(TextRules, SignTextsLoseListSeparators) {
    EXPECT_EQ(TextRules::CleanSignText("a|b^c<i>d</i>"), "abcd");
    EXPECT_EQ(TextRules::CleanSignText(std::string(500, 'x')).size(), TextRules::kMaxSign);
}

TEST(RateLimiter, AllowsABurstThenTheSustainedRate) {
    // Two tokens a second, with at most three saved up.
    RateLimiter limiter(2.0, 3.0);
    int allowed = 0;
    for (int i = 0; i < 10; ++i)
        allowed += limiter.Allow(0.0) ? 1 : 0;
    EXPECT_EQ(allowed, 3);
    // After the burst the bucket is empty: 0.4 s brings 0.8 of a token, too little, and 0.5 s
    // brings a whole one. The refused call must not throw away the 0.8.
    EXPECT_FALSE(limiter.Allow(0.4));
    EXPECT_TRUE(limiter.Allow(0.5));
    EXPECT_FALSE(limiter.Allow(0.5));
    // Time going backwards never mints tokens.
    EXPECT_FALSE(limiter.Allow(0.1));
}

}  // namespace
}  // namespace tessera::server

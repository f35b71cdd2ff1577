/*
 * Checks the validation of message templates, which reports the first fault without merging
 * anything. Two tables of templates, accepted and faulty, run through one parameterised test that
 * compares the verdict, its position and message id, and the box shown. Further tests cover what
 * Validate leaves unchanged, a template without a field map, and the sorting of token contents
 * into kinds. The last ones follow a reported error to its outlet, either a message box followed
 * by the tooltips or a sink set by the caller.
 */
#include "core/platform/string_ids.h"
#include "core/template/message_template.h"

#include "core/platform/tooltips.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

// The values are empty because a field token is checked by its name only. "Last name" is a real
// field with a blank in it, which lets a case below show that the blank is faulted before the name
// is looked up.
const FieldMap kFields = {{"Name", ""}, {"City", ""}, {"e-mail", ""}, {"Last name", ""}};

// For a valid template only text and valid are compared; the other members are then fillers.
struct ValidateCase {
    std::string text;
    bool valid;
    std::size_t position;
    UINT id;
    std::string box;
};

// PrintToString puts the text in quotes and escapes line ends and tabs, so a failing case stays on
// one readable line.
std::ostream& operator<<(std::ostream& os, const ValidateCase& c) {
    return os << ::testing::PrintToString(c.text);
}

class ValidateTest : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(ValidateTest, GivesVerdictPositionAndOneBox) {
    const ValidateCase& c = GetParam();
    MessageBoxRecorder boxes;
    CMessageTemplate tpl;
    tpl.Init(c.text, 60, &kFields);
    const TemplateVerdict verdict = tpl.Validate();
    EXPECT_EQ(verdict.valid, c.valid);
    // The verdict also converts to bool, and that must agree with its valid member.
    EXPECT_EQ(static_cast<bool>(verdict), c.valid);
    if (c.valid) {
        EXPECT_TRUE(boxes.texts().empty());
        return;
    }
    EXPECT_EQ(verdict.position, c.position);
    EXPECT_EQ(verdict.messageId, c.id);
    // ASSERT stops the test here if there is no box, since the next lines read element 0.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, c.box);
    EXPECT_EQ(boxes.boxes()[0].type, MB_OK);
}

// A file insert needs nothing but its closer here: no path, or a path that does not exist, is
// accepted, because files are read only by the merge. The same goes for an unknown field, operator
// or kind in a conditional insert.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ValidateTest,
    ::testing::Values(ValidateCase{"", true, 0, 0, ""},
                      ValidateCase{"Dear <%FIELD_Name%>, from <%FIELD_City%>\r\n", true, 0, 0, ""},
                      ValidateCase{"<%FIELD_e-mail%>", true, 0, 0, ""},
                      ValidateCase{"<%BR%>x<%P%>", true, 0, 0, ""},
                      ValidateCase{"a %> b", true, 0, 0, ""},
                      ValidateCase{"<%IF Name = \"x\" TEXT \"y\" %>", true, 0, 0, ""},
                      // Only the closer of a conditional insert is looked at.
                      ValidateCase{"<%IF nosuch ?? \"x\" lower \"y\" %>", true, 0, 0, ""},
                      ValidateCase{"<%IF%><%FILE%><%FILE /no/such %>", true, 0, 0, ""},
                      // The "%>" in the constant ends it; the rest is plain text.
                      ValidateCase{"<%IF Name = \"a%>b\" TEXT \"c\" %>", true, 0, 0, ""},
                      // Parts that would open at the closer or after it are the merge's concern.
                      ValidateCase{"<%IF City = \"Paris\" %>Hello", true, 0, 0, ""},
                      ValidateCase{"<%IF City %> \"", true, 0, 0, ""}));

// For a missing closer the position depends on the token. IF and FILE are reported at their "<",
// so "xy<%FILE" gives 2, while others are reported after the "<%", so "a <% b" gives 4. Line ends
// count as bytes: in "ab\r\n<%X%>" the X is at 6. White space is checked before kind and name, so
// "if Name" is not called a token error. An unclosed quote is reported at the opening quote, and
// quotes of an earlier insert do not close it, as the case with position 41 shows.
INSTANTIATE_TEST_SUITE_P(
    Faults, ValidateTest,
    ::testing::Values(
        ValidateCase{"a <% b", false, 4, IDS_ENCLOSING_MISSING,
                     "Enclosing '%>' missing, at position 4. "},
        ValidateCase{"<%BR", false, 2, IDS_ENCLOSING_MISSING,
                     "Enclosing '%>' missing, at position 2. "},
        ValidateCase{"<%>", false, 2, IDS_ENCLOSING_MISSING,
                     "Enclosing '%>' missing, at position 2. "},
        ValidateCase{"<%IF Name", false, 0, IDS_ENCLOSING_MISSING,
                     "Enclosing '%>' missing, at position 0. "},
        ValidateCase{"xy<%FILE /tmp/a", false, 2, IDS_ENCLOSING_MISSING,
                     "Enclosing '%>' missing, at position 2. "},
        ValidateCase{"<%%>", false, 2, IDS_TOKEN_ERROR, "Token error at position 2. "},
        ValidateCase{"<%PRE%>", false, 2, IDS_TOKEN_ERROR, "Token error at position 2. "},
        ValidateCase{"<%if%>", false, 2, IDS_TOKEN_ERROR, "Token error at position 2. "},
        ValidateCase{"<%<%BR%>", false, 2, IDS_TOKEN_ERROR, "Token error at position 2. "},
        ValidateCase{"ab\r\n<%X%>", false, 6, IDS_TOKEN_ERROR, "Token error at position 6. "},
        ValidateCase{"<%IF Name = \"a%>b\" TEXT \"<%PRE%>\" %>", false, 27, IDS_TOKEN_ERROR,
                     "Token error at position 27. "},
        ValidateCase{"<%FIELD_name%>", false, 2, IDS_WRONG_FIELD_NAME,
                     "Wrong field name, at position 2 (name)."},
        ValidateCase{"<%FIELD_%>", false, 2, IDS_WRONG_FIELD_NAME,
                     "Wrong field name, at position 2 ()."},
        ValidateCase{"<%/IF_x%>", false, 2, IDS_WRONG_ZONE,
                     "Wrong zone definition, at position 2 (x)."},
        ValidateCase{"Dear <%FIELD_Name %>", false, 7, IDS_WHITE_SPACE_IN_TOKEN,
                     "White space in token, at position 7 (FIELD_Name )."},
        ValidateCase{"<%if Name%>", false, 2, IDS_WHITE_SPACE_IN_TOKEN,
                     "White space in token, at position 2 (if Name)."},
        ValidateCase{"<%FIELD_\tName%>", false, 2, IDS_WHITE_SPACE_IN_TOKEN,
                     "White space in token, at position 2 (FIELD_\tName)."},
        ValidateCase{"<%FIELD_Name\r\n%>", false, 2, IDS_WHITE_SPACE_IN_TOKEN,
                     "White space in token, at position 2 (FIELD_Name\r\n)."},
        ValidateCase{"<%FIELD_Last name%>", false, 2, IDS_WHITE_SPACE_IN_TOKEN,
                     "White space in token, at position 2 (FIELD_Last name)."},
        // A constant or argument whose quote is never closed.
        ValidateCase{"A<%IF City = \"Paris TEXT yes %>Z", false, 13, IDS_QUOTE_MISSING,
                     "Closing quote missing in a conditional insert, at position 13. "},
        ValidateCase{"<%IF City = \"Paris\" TEXT \"Hi %>Bye", false, 25, IDS_QUOTE_MISSING,
                     "Closing quote missing in a conditional insert, at position 25. "},
        ValidateCase{"<%IF Name = \"a\" TEXT \"b\" %>\r\n<%IF City = 'x TEXT 'y %>", false, 41,
                     IDS_QUOTE_MISSING,
                     "Closing quote missing in a conditional insert, at position 41. "},
        // Only the first fault is reported.
        ValidateCase{"<%PRE%> <%BR %>", false, 2, IDS_TOKEN_ERROR, "Token error at position 2. "}));

TEST(Validate, ChangesNeitherTemplateNorResult) {
    MessageBoxRecorder boxes;
    FieldMap fields = {{"Name", "Ann"}};
    CMessageTemplate tpl;
    const std::string text = "Hi <%FIELD_Name%> <%PRE%>";
    tpl.Init(text, 60, &fields);
    // The merge comes first so that there is a result which Validate could disturb. It copies
    // "<%PRE%>" without complaint, and the same token then fails the validation.
    tpl.Merge();
    EXPECT_FALSE(tpl.Validate().valid);
    EXPECT_EQ(tpl.templateText(), text);
    EXPECT_EQ(tpl.GetResult(), "Hi Ann <%PRE%>");
}

// A null map is allowed and acts like one without names: the lookup says no, and the token is
// reported as a wrong field name.
TEST(Validate, WithoutFieldMapNoFieldTokenPasses) {
    MessageBoxRecorder boxes;
    CMessageTemplate tpl;
    tpl.Init("<%FIELD_Name%>", 60, nullptr);
    EXPECT_FALSE(tpl.IsField("Name"));
    EXPECT_EQ(tpl.Validate().messageId, IDS_WRONG_FIELD_NAME);
}

// The content is what stands between the brackets. "BR" and "P" must match whole, while "/IF_" and
// "FIELD_" are prefixes, and upper and lower case differ. "FIELD_" with no name after it still
// counts as a field, so Validate can answer with a wrong field name instead of a token error.
TEST(ClassifyToken, KindsInOrder) {
    const std::pair<const char*, TokenKind> cases[] = {
        {"BR", TokenKind::Break},          {"P", TokenKind::Break},
        {"BRX", TokenKind::Other},         {"br", TokenKind::Other},
        {"PRE", TokenKind::Other},         {"", TokenKind::Other},
        {"/IF_x", TokenKind::ClosingZone}, {"/IF_", TokenKind::ClosingZone},
        {"/IF", TokenKind::Other},         {"FIELD_Name", TokenKind::Field},
        {"FIELD_", TokenKind::Field},      {"FIELD", TokenKind::Other},
        {"field_Name", TokenKind::Other},
    };
    for (const auto& [content, kind] : cases)
        EXPECT_EQ(CMessageTemplate::ClassifyToken(content), kind) << content;
}

TEST(ReportError, ShowsFormattedBoxThenReappliesToolTips) {
    std::vector<std::string> events;
    // The box and the tooltips write to one list, so the comparison at the end also proves their
    // order. The handler returns IDOK at once, and no real box waits for a click.
    MessageBoxHandler previous = setMessageBoxHandler(
        [&](const std::string& text, const std::string&, UINT type) {
            events.push_back("box " + std::to_string(type) + " " + text);
            return IDOK;
        },
        MessageBoxThread::CallingThread);
    setToolTipSink([&](bool active) { events.push_back(active ? "tips on" : "tips off"); });

    CMessageTemplate tpl;
    tpl.ReportError(12, IDS_WRONG_FIELD_NAME, "Town");

    // Both lambdas refer to the local list, so they must be removed before this test returns. The
    // former handler is put back for the tests that follow.
    setToolTipSink({});
    setMessageBoxHandler(std::move(previous));
    EXPECT_EQ(events, (std::vector<std::string>{"box 0 Wrong field name, at position 12 (Town).",
                                                "tips on"}));
}

TEST(ReportError, AGivenSinkGetsTheErrorsAndNoBoxIsShown) {
    MessageBoxRecorder boxes;
    FieldMap fields;
    ResetFieldMap({"Town"}, fields);
    CMessageTemplate tpl;
    std::vector<TemplateError> errors;
    tpl.setErrorSink([&](const TemplateError& e) { errors.push_back(e); });
    tpl.Init("ab <%FIELD_Tonw%>", 60, &fields);
    const TemplateVerdict verdict = tpl.Validate();
    EXPECT_FALSE(verdict.valid);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].position, verdict.position);
    EXPECT_EQ(errors[0].messageId, IDS_WRONG_FIELD_NAME);
    // The sink gets the finished text, the same wording a box would show, along with the position
    // and id. The token content starts at 5, after "ab " and the "<%".
    EXPECT_EQ(errors[0].text, "Wrong field name, at position 5 (Tonw).");
    EXPECT_TRUE(boxes.texts().empty());

    // Init keeps the sink; an empty sink brings the box back.
    tpl.Init("<%FIELD_x%>", 60, &fields);
    tpl.Validate();
    EXPECT_EQ(errors.size(), 2u);
    tpl.setErrorSink({});
    tpl.Validate();
    // The count stays at 2 because the third fault went to a box, the only one recorded in this
    // test.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(boxes.texts().size(), 1u);
}

} // namespace

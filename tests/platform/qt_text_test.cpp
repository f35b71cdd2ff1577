// The boundary between core bytes (UTF-8, CR LF) and Qt and editor text.
#include "core/platform/qt_text.h"

#include <gtest/gtest.h>

namespace {

TEST(QtText, CoreBytesAndQtStringsRoundTrip) {
    const std::string bytes = "Zo\xC3\xAB <z@ex\xC3\xA4mple.test> \xF0\x9F\x93\xA7";
    const QString text = qtFromCore(bytes);
    EXPECT_EQ(text, QString::fromUtf8("Zoë <z@exämple.test> 📧"));
    EXPECT_EQ(coreFromQt(text), bytes);
    EXPECT_EQ(qtFromCore(std::string_view("a\0b", 3)).size(), 3);
}

TEST(QtText, LineEndsBetweenCoreAndEditor) {
    struct Case {
        std::string core;
        QString editor;
        std::string back; // what the editor's text gives back to the core
    };
    const Case cases[] = {
        {"", "", ""},
        {"a\r\nb\r\n", "a\nb\n", "a\r\nb\r\n"},
        {"\r\n\r\n", "\n\n", "\r\n\r\n"},
        {"a\rb", "a\rb", "a\rb"},   // a lone CR stays
        {"a\nb", "a\nb", "a\r\nb"}, // a lone LF comes back as CR LF
        {"\xC3\xA4\r\n", "ä\n", "\xC3\xA4\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.core);
        EXPECT_EQ(editorFromCore(c.core), c.editor);
        EXPECT_EQ(coreFromEditor(c.editor), c.back);
    }
    EXPECT_EQ(coreFromEditor("x\r\ny"), "x\r\ny"); // pasted CR LF is not doubled
}

TEST(QtText, CoreBytePositionsMapToEditorPositions) {
    // "ä" is two bytes, the envelope four bytes and two UTF-16 units, CR LF one editor character.
    const std::string core = "a\xC3\xA4"
                             "b\r\nc\xF0\x9F\x93\xA7"
                             "d";
    struct Case {
        std::size_t byte;
        qsizetype editor;
    };
    const Case cases[] = {
        {0, 0},  {1, 1},   {2, 1},  // inside "ä": its start
        {3, 2},  {4, 3},            // "b", then the CR: the editor's "\n"
        {5, 3},                     // the LF of the pair: the same "\n"
        {6, 4},                     // "c" on the next line
        {7, 5},  {8, 5},   {10, 5}, // the envelope and inside it
        {11, 7},                    // "d" after the two UTF-16 units
        {12, 8}, {500, 8},          // the end and past it
    };
    const QString editor = editorFromCore(core);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(editorPositionFromCore(core, c.byte), c.editor);
    }
    // Back again for positions the editor holds.
    for (const auto& [editorPos, byte] :
         {std::pair<qsizetype, std::size_t>{0, 0}, {2, 3}, {3, 4}, {4, 6}, {5, 7}, {7, 11}}) {
        EXPECT_EQ(corePositionFromEditor(editor, editorPos), byte) << editorPos;
    }
}

} // namespace

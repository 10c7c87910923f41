// Splitting of runCapture's command lines into program and arguments.
#include <gtest/gtest.h>

#include "console/core/command_words.h"

namespace {

// Tabs and CR/LF separate words like spaces. Doubled quotes inside quotes give one quote, and an
// unclosed quote runs to the end. "" gives an empty word, and a quote inside a word stays literal.
// A closing quote ends the word, so "ab"cd gives ab and cd.
TEST(CommandWords, BlanksSeparateAndQuotedWordsStayWhole) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"taskkill /IM ovl_dhcp.exe /T /F", {"taskkill", "/IM", "ovl_dhcp.exe", "/T", "/F"}},
      {"/opt/vbox/VBoxManage showvminfo \"Ovela Server\"",
       {"/opt/vbox/VBoxManage", "showvminfo", "Ovela Server"}},
      {"taskkill /fi \"imagename eq lighttpd-jtweb.exe\" /f",
       {"taskkill", "/fi", "imagename eq lighttpd-jtweb.exe", "/f"}},
      {"  a\t\tb\r\n c  ", {"a", "b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"unclosed rest", {"unclosed rest"}},
      {"x \"\" y", {"x", "", "y"}},
      {"a\"b c\"", {"a\"b", "c\""}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(console::splitCommandWords(line), expected);
  }
}

}  // namespace

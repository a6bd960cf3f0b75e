// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The first start's language from the locale, and the single-instance lock.
#include "app/SingleInstance.h"
#include "ui/lang/SystemLanguage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "TempFolder.h"

namespace {

// One row: a locale name and the pack file expected for it.
struct LocaleCase {
  const char* locale;
  const char* pack;
};

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

// The result becomes a std::string, so the comparison is by characters, not by pointer. The locale
// is streamed in so that a failure names its row.
TEST_P(LocaleTest, LanguageCodeChoosesThePack) {
  EXPECT_EQ(languagePackForLocale(QString::fromLatin1(GetParam().locale)).toStdString(), GetParam().pack)
      << GetParam().locale;
}

// The whole language code decides, not its first letters: "de", "de_AT" and "de_DE.UTF-8" expect
// lger.dll, but "dexx" expects leng.dll. Country, encoding and modifier make no difference.
// Italian and Spanish expect leng.dll too.
INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest,
                         ::testing::Values(LocaleCase{"de_DE.UTF-8", "lger.dll"}, LocaleCase{"de_AT", "lger.dll"},
                                           LocaleCase{"de", "lger.dll"}, LocaleCase{"fr_FR.UTF-8", "lfra.dll"},
                                           LocaleCase{"fr_CA.ISO-8859-1@euro", "lfra.dll"},
                                           LocaleCase{"it_IT.UTF-8", "leng.dll"}, LocaleCase{"es_ES.UTF-8", "leng.dll"},
                                           LocaleCase{"en_GB.UTF-8", "leng.dll"}, LocaleCase{"C", "leng.dll"},
                                           LocaleCase{"C.UTF-8", "leng.dll"}, LocaleCase{"POSIX", "leng.dll"},
                                           LocaleCase{"", "leng.dll"}, LocaleCase{"dexx", "leng.dll"}));

// The three variables stand in order of precedence, strongest first, followed by the pack that
// must win.
struct EnvironmentCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* pack;
};

class EnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

// The environment belongs to the whole process, so the variables are removed at the end. EXPECT_EQ
// lets the test run on after a mismatch, so that removal still happens.
TEST_P(EnvironmentTest, FirstSetVariableDecides) {
  const EnvironmentCase& c = GetParam();
  const std::pair<const char*, const char*> variables[] = {
      {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
  for (const auto& [name, value] : variables) ::setenv(name, value, 1);
  EXPECT_EQ(defaultLanguagePack().toStdString(), c.pack);
  for (const auto& variable : variables) ::unsetenv(variable.first);
}

// In the second row LC_ALL's French beats LANG's German. In the last, "C" in LC_ALL counts as a
// choice: it gives leng.dll and the German below it is not consulted.
INSTANTIATE_TEST_SUITE_P(Variables, EnvironmentTest,
                         ::testing::Values(EnvironmentCase{"", "", "de_DE.UTF-8", "lger.dll"},
                                           EnvironmentCase{"fr_FR.UTF-8", "", "de_DE.UTF-8", "lfra.dll"},
                                           EnvironmentCase{"", "fr_FR.UTF-8", "de_DE.UTF-8", "lfra.dll"},
                                           EnvironmentCase{"C", "de_DE.UTF-8", "de_DE.UTF-8", "leng.dll"}));

TEST(SingleInstanceTest, SecondHolderIsRefusedUntilTheFirstIsGone) {
  const TempFolder temp("lock");
  const std::string folder = temp.path();
  const std::string path = folder + "/MXL.EXE.lock";
  {
    SingleInstance first(path);
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(first.claim());  // claiming again keeps it
    // Both holders live in one process, so the lock must tell objects apart; one owned per process
    // would let this claim through.
    SingleInstance second(path);
    EXPECT_FALSE(second.claim());
  }
  SingleInstance third(path);  // the lock went with its holder; the file may stay
  EXPECT_TRUE(third.claim());
}

TEST(SingleInstanceTest, LockLivesInAPrivateRuntimeFolder) {
  const TempFolder temp("runtime");
  const std::string runtime = temp.path();  // mkdtemp makes it 0700
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // The folder stays the same for both checks and only its mode changes, so the path must be
  // worked out anew at each call.
  EXPECT_EQ(SingleInstance::defaultLockPath("MXL.EXE"), runtime + "/MXL.EXE.lock");
  ::chmod(runtime.c_str(), 0755);  // others may enter: not private, /tmp/mixtrel-UID instead
  EXPECT_EQ(SingleInstance::defaultLockPath("MXL.EXE"),
            "/tmp/mixtrel-" + std::to_string(::getuid()) + "/MXL.EXE.lock");
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace

// A process locale whose decimal separator is a comma, for tests that show
// that the library's number texts do not depend on the locale a host
// application chose. The machine may have no such locale installed; then one
// is compiled from the system's locale sources with localedef into a
// temporary folder (removed at exit) that LOCPATH points to. When neither
// works, Name() is empty and the test skips.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#define WZ_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WZ_TEST_LSAN 1
#endif
#endif
#ifdef WZ_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace wztest
{
namespace detail
{
inline bool SelectCommaLocale(const char* name)
{
  if (!std::setlocale(LC_ALL, name))
    return false;
  const std::lconv* conv = std::localeconv();
  if (conv && conv->decimal_point && std::string(conv->decimal_point) == ",")
    return true;
  std::setlocale(LC_ALL, "C");
  return false;
}

// A folder with a compiled de_DE.UTF-8, made once per process; empty when
// localedef or the locale sources are missing.
class c_CompiledLocales
{
public:
  static const std::string& Folder()
  {
    static c_CompiledLocales instance;
    return instance.m_Folder;
  }

private:
  c_CompiledLocales()
  {
    struct stat st;
    if (::stat("/usr/share/i18n/locales/de_DE", &st) != 0)
      return;
    char pattern[] = "/tmp/wzdb-locale-XXXXXX";
    if (!::mkdtemp(pattern))
      return;
    m_Folder = pattern;
    // Bounded: localedef takes a second or two; warnings do not matter as
    // long as the locale comes out.
    const std::string command = "timeout 120 localedef -i de_DE -f UTF-8 '" + m_Folder +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1)
      return;
  }
  ~c_CompiledLocales()
  {
    if (!m_Folder.empty())
    {
      std::error_code ignored;
      std::filesystem::remove_all(m_Folder, ignored);
    }
  }
  std::string m_Folder;
};
}  // namespace detail

class c_CommaDecimalLocale
{
public:
  // Sets the C locale and the global C++ locale of the process to a
  // comma-decimal locale (as a host application may do).
  c_CommaDecimalLocale()
  {
    if (const char* path = std::getenv("LOCPATH"))
    {
      m_HadLocPath = true;
      m_OldLocPath = path;
    }
    static const char* const kNames[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8",
                                         "nl_NL.UTF-8", "it_IT.UTF-8"};
    for (const char* name : kNames)
      if (detail::SelectCommaLocale(name))
      {
        m_Name = name;
        break;
      }
    if (m_Name.empty())
    {
      const std::string& folder = detail::c_CompiledLocales::Folder();
      if (!folder.empty())
      {
        ::setenv("LOCPATH", folder.c_str(), 1);
        if (detail::SelectCommaLocale("de_DE.UTF-8"))
          m_Name = "de_DE.UTF-8";
      }
    }
    if (m_Name.empty())
      return;
    try
    {
#ifdef WZ_TEST_LSAN
      // glibc's newlocale keeps a copy of the LOCPATH search list that it
      // never frees; that block is the C library's, not the test's.
      __lsan::ScopedDisabler ignoreTheSearchList;
#endif
      std::locale::global(std::locale(m_Name));
    }
    catch (const std::exception&)
    {
      // The C++ library cannot build it; the C locale alone is set.
    }
    std::setlocale(LC_ALL, m_Name.c_str());
  }

  ~c_CommaDecimalLocale()
  {
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
    if (m_HadLocPath)
      ::setenv("LOCPATH", m_OldLocPath.c_str(), 1);
    else
      ::unsetenv("LOCPATH");
  }

  c_CommaDecimalLocale(const c_CommaDecimalLocale&) = delete;
  c_CommaDecimalLocale& operator=(const c_CommaDecimalLocale&) = delete;

  // The locale in force, or empty when none could be had.
  const std::string& Name() const { return m_Name; }

private:
  std::string m_Name;
  bool m_HadLocPath = false;
  std::string m_OldLocPath;
};
}  // namespace wztest

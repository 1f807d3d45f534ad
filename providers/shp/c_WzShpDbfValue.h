// c_WzShpDbfValue: the text a value is stored as in one DBF field, checked
// against the field's kind and width before anything is written.
#pragma once

#include <string>

class c_WzDbValue;

class c_WzShpDbfValue
{
public:
  // One DBF field as the header describes it.
  struct s_Field
  {
    std::string m_Name;
    char m_Kind = 'C';  // native type: C, N, F, D, L; others are kept as text
    int m_Width = 0;
    int m_Decimals = 0;
  };

  // What to store: NULL, a text of at most the field's width, or nothing.
  enum e_Action
  {
    e_Skip,   // the value has no DBF form (blobs, geometries): nothing is written
    e_Null,   // the field is written as NULL
    e_Text    // m_Text is written as it is
  };

  c_WzShpDbfValue() = delete;

  // The field text of `value`: numbers right-aligned with the field's
  // decimals in N and F fields, dates as yyyymmdd in D fields, T or F in L
  // fields, texts unchanged in C fields (numbers and dates as their text
  // there). Texts given for N, D and L fields are read as a number, a date
  // or a logical. False, with a message naming the field, when the value
  // cannot be stored in the field without being cut or changed.
  static bool Format(const s_Field& field, const c_WzDbValue& value, e_Action& action,
                     std::string& text, std::string& error);

  // The date as yyyymmdd, "00000000" when the year is below 1.
  static std::string FormatDate(int year, int month, int day);

  // The number a field text starts with, as C's atof reads it in the C
  // locale (blanks first, then the longest number; 0 when there is none),
  // whatever the process locale.
  static double ReadNumberPrefix(const char* text);

  // Whether a D field text is a date: yyyymmdd digits (blanks around them
  // allowed) of a day that exists.
  static bool IsDateText(const char* text, int& year, int& month, int& day);
};

// Streaming WKB writer (ISO type codes).
#include "c_WkbBuilder.h"

#include <cstring>

c_WkbBuilder::c_WkbBuilder() : m_Wkb(nullptr)
{
}

c_WkbBuilder::c_WkbBuilder(c_Wkb* target) : m_Wkb(nullptr)
{
  SetWkb(target);
}

void c_WkbBuilder::SetWkb(c_Wkb* target)
{
  m_Wkb = target;
  Bind(target ? &target->GetMemBuff() : nullptr);
}

void c_WkbBuilder::WriteSingleHeader(int gtype, int dim)
{
  // Byte 0 is 1, marking little-endian. The code is copied in host byte order.
  unsigned char header[5] = {1};
  unsigned int code = c_Wkb::GetWkbType(dim, gtype);
  std::memcpy(header + 1, &code, 4);
  WriteBytes(header, sizeof(header));
}

void c_WkbBuilder::WriteMultiHeader(int gtype, int dim)
{
  // Multi kinds start with the same 5-byte header as single ones.
  WriteSingleHeader(gtype, dim);
}

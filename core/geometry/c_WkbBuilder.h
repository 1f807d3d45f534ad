// c_WkbBuilder: the streaming writer of c_FgfBuilder producing WKB with ISO
// type codes into a c_Wkb (positions are the same bytes in both formats).
#pragma once

#include <wzdb/geometry/c_FgfBuilder.h>
#include <wzdb/geometry/c_Wkb.h>

class WZDB_API c_WkbBuilder : public c_GeomBuilderBase
{
public:
  // No target: bind one with SetWkb before writing.
  c_WkbBuilder();
  // Binds the target and rewinds it.
  explicit c_WkbBuilder(c_Wkb* target);
  // Binds (rewinding a non-null target) and zeroes every count group.
  void SetWkb(c_Wkb* target);
  c_Wkb* GetWkb() const { return m_Wkb; }

protected:
  void WriteSingleHeader(int gtype, int dim) override;
  void WriteMultiHeader(int gtype, int dim) override;

private:
  c_Wkb* m_Wkb;
};

// The result of executing a statement.
#pragma once

enum e_ExecuteResult
{
  e_Done = 0,   // executed; for a select: no rows
  e_Row = 1,    // a select whose rows can now be read with ReadNext
  e_Error = 2,  // failed, or not supported for this statement type
};

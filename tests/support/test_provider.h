// The counters a test provider module keeps, read by the tests through the
// module's exported WzTestProv_GetCounters.
#pragma once

struct s_TestProviderCounters
{
  int created;       // providers constructed
  int destroyed;     // providers destroyed
  int inits;         // Init calls, over all providers
  int getCalls;      // GetWzDbProvider calls
};

typedef const s_TestProviderCounters* (*t_GetTestCounters)();

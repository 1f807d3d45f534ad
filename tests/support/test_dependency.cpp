// A shared object that a test provider needs; it lies outside the run path.
__attribute__((visibility("default"))) int WzTestDep_Answer()
{
  return 42;
}

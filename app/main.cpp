// tarvel: the fixed-asset register program.
#include <cstdio>

int main()
{
    std::puts("tarvel: the windows are not built yet; run scripts/test.sh to test the runtime layer.");
    return 0;
}

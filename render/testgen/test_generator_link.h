// What the tests' generator module and the tests share: the test process
// exports these two symbols, the module finds them at run time (a module
// loaded in any other process finds neither and only does its work).
#pragma once

struct RkTestGenControl {
    int failEnable;         // 1: slot 0 refuses the PDEV
    int getFuncTableCalls;  // counted by the module
    int disableDriverCalls;
    int attachCount;
    int detachCount;
    int liveSemaphores;     // created at the first GetFuncTable of a load, deleted by slot 50
};

// Each call the module takes, as one line.
extern "C" void rkTestGenRecord(const char* line);
extern "C" RkTestGenControl rkTestGenControl;

// DXNOTMOD.DLL: an ELF shared object with no module descriptor.
extern "C" __attribute__((visibility("default"))) int notAModule() { return 1; }

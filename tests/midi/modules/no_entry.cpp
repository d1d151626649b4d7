// A shared library that is no MIDI module: it has no entry point.
extern "C" __attribute__((visibility("default"))) int NotAMidiModule() { return 0; }

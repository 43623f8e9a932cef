// Carries the shared precompiled header of the wxWidgets libraries.

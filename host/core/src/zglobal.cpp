// Filled in by the object model sources.

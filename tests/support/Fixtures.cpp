// Small shared fixtures live beside this file; this unit keeps the support
// library non-empty while it has no other sources.

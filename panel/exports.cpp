// The six entries that the class library exports; the module-definition list in
// panel/wplumars.def records their ordinals.

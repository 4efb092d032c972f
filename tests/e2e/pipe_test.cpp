// Runs through pipes with no terminal at all.

// Placeholder until the core's needs are known.

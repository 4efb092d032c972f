#!/usr/bin/env bash
# The Release program on long runs (same memory and descriptors after 100,000 passes as after
# 100: fails the run otherwise), then its start-up figures, printed only.
source "$(dirname "$0")/common.sh"
release_program
scripts/soak.sh "$release"
scripts/startup.sh "$release"

#!/usr/bin/env bash
# The native program as it ships for download, which the later stages compare with, run or
# measure: built once for a whole run (scripts/test), before the stages that share it start.
source "$(dirname "$0")/common.sh"
release_program
echo "built $release"

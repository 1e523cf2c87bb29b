#!/usr/bin/env bash
# The hostile-archive soak: 1,000 damaged archives natively and 50 of them through darvex.exe
# under Wine; no crash, hang or write outside the folder.
exec bash "$(dirname "$0")/../soak.sh" 1000 1 50

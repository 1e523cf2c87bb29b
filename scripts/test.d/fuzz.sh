#!/usr/bin/env bash
# A short fuzzing run of loading and extraction, so every test run keeps the fuzzer working.
exec bash "$(dirname "$0")/../fuzz.sh" 30

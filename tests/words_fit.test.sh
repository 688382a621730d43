#!/bin/sh
# SPDX-License-Identifier: MIT
# Every word drawn in the pictures of the other languages fits its space (tools/assets/check_fit.py).
#   tests/words_fit.test.sh [TAVRIN]      (the binary is not used)
set -eu
exec /usr/bin/python3 "$(dirname "$0")/../tools/assets/check_fit.py" "$(dirname "$0")/../assets"

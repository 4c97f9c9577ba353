#!/bin/sh
# Stands in for the desktop's browser, which Wine's winebrowser starts for
# the help: notes the address it is given beside itself, whole or not at all.
printf '%s\n' "$@" >"$0.llamada.tmp" && mv "$0.llamada.tmp" "$0.llamada"

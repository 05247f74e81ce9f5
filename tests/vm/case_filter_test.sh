#!/usr/bin/env bash
# The guest's filter by name, on this machine: which of the Linux cases each
# pattern takes, as --list names them, and that one taking none fails.
#   case_filter_test.sh GUEST    (portpoll_vm_cases)
set -u
guest=$1
failures=0
# pattern | the names it takes, in the cases' order, joined by '|'
while IFS='|' read -r pattern expected; do
  got=$("$guest" --portpoll /bin/true --udevadm /bin/true --rule /dev/null --list \
    --filter "$pattern" | paste -sd'|')
  if [ "$got" != "$expected" ]; then
    echo "FAIL '$pattern': expected '$expected', got '$got'"
    failures=$((failures + 1))
  fi
done <<'TABLE'
a node the user cannot open|a node the user cannot open
a node*:units found in node order*|units found in node order, hidraw9 before hidraw10|a node the user cannot open
*USB unit*:-*silent*|USB units: lines, one unbound from its controller mid-run, then one unit fewer
a non-blocking*|a non-blocking pipe that fills
TABLE
# One that takes nothing fails, and says so.
for pattern in 'a node the user' 'a node the user cannot ope?:-*cannot*' '-*'; do
  out=$("$guest" --portpoll /bin/true --udevadm /bin/true --rule /dev/null --list \
    --filter "$pattern")
  status=$?
  if [ "$status" -ne 1 ] || [ "$out" != "no case matches the filter '$pattern'" ]; then
    echo "FAIL '$pattern': expected exit 1 and the no-match line, got $status: $out"
    failures=$((failures + 1))
  fi
done
echo "case filter: $failures failed"
[ "$failures" -eq 0 ]

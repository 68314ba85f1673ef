#!/usr/bin/env bash
# Whether every drive of a station folder's MP log root is in all of its result files or in none:
# the serial numbers of the passed drives in SATA_RecordSN.ini ("Port-N PASS"), in the work-order
# lines and in Summary.csv are the same, as many as the Total log's Good and _Summary.log's Pass;
# the failed drives' work-order lines and CSV rows are as many as Bad and TotalErrorCount. A
# result journal still holding records counts as disagreeing (its drives are not in the files yet).
# Prints one line of counts; exit 0 when they agree, 1 otherwise.
# Argument: the station folder.
set -u
station=$1
root=$(cd "$station" && ls -d _*/MP */MP 2>/dev/null | head -1)
[ -n "$root" ] || { echo "no MP log root in $station" >&2; exit 1; }
root=$station/$root

# Values of "[...]=value" record lines in the sections whose name matches $2, one a line.
records() {
  awk -v want="$2" '
    { sub(/\r$/, "") }
    /^\[[^]]*\][ \t]*$/ { section = substr($0, 2, index($0, "]") - 2); next }
    /^\[.*\]=/ && section ~ want { print substr($0, index($0, "]=") + 2) }
  ' "$1" 2>/dev/null || true
}
# Value of key $3 in section $2 of INI file $1 (0 when missing).
value() {
  awk -v s="$2" -v k="$3" '
    { sub(/\r$/, "") }
    /^\[[^]]*\][ \t]*$/ { section = substr($0, 2, index($0, "]") - 2); next }
    section == s && index($0, k "=") == 1 { print substr($0, length(k) + 2); found = 1; exit }
    END { if (!found) print 0 }
  ' "$1" 2>/dev/null || echo 0
}

work_order=$(ls "$root"/WO_*_MP.txt 2>/dev/null | head -1)
csv=$station/MPTestSummary/Summary.csv
record_pass=$(records "$root/SATA_RecordSN.ini" '^Port-[0-9]+ PASS$' | sort)
record_fail=$(records "$root/SATA_RecordSN.ini" '^Port-[0-9]+ Error$' | wc -l)
wo_lines=$(records "${work_order:-/dev/null}" '^Results List$')
wo_pass=$(printf '%s\n' "$wo_lines" | awk -F, 'NF >= 10 && $10 == "Pass" { print $6 }' | sort)
wo_fail=$(printf '%s\n' "$wo_lines" | awk -F, 'NF >= 10 && $10 == "Fail"' | wc -l)
rows=$(tail -n +2 "$csv" 2>/dev/null | tr -d '\r')
csv_pass=$(printf '%s' "$rows" | awk -F, '$4 == "Pass" { print $3 }' | sort)
csv_fail=$(printf '%s' "$rows" | awk -F, 'NF == 4 && $4 != "Pass"' | wc -l)
csv_bad=$(printf '%s' "$rows" | awk -F, 'NF && NF != 4' | wc -l)
good=$(value "$root/Total_Init.log" "Total Results" Good)
bad=$(value "$root/Total_Init.log" "Total Results" Bad)
total=$(value "$root/Total_Init.log" "Total Results" Total)
pass=$(value "$root/_Summary.log" Results Pass)
errors=$(value "$root/_Summary.log" Results TotalErrorCount)
count() { [ -z "$1" ] && echo 0 || printf '%s\n' "$1" | wc -l; }
journal=0
[ -s "$station/ResultJournal.txt" ] && journal=$(grep -c '^R' "$station/ResultJournal.txt" || true)

printf 'passed: RecordSN %d, work order %d, CSV %d, Good %d, Pass %d; failed: RecordSN %d, work order %d, CSV %d, Bad %d, TotalErrorCount %d; Total %d; journal records %d\n' \
  "$(count "$record_pass")" "$(count "$wo_pass")" "$(count "$csv_pass")" "$good" "$pass" \
  "$record_fail" "$wo_fail" "$csv_fail" "$bad" "$errors" "$total" "$journal"
agree=1
[ "$record_pass" = "$wo_pass" ] && [ "$wo_pass" = "$csv_pass" ] || agree=0
n=$(count "$wo_pass")
[ "$good" -eq "$n" ] && [ "$pass" -eq "$n" ] || agree=0
[ "$bad" -eq "$wo_fail" ] && [ "$errors" -eq "$wo_fail" ] && [ "$csv_fail" -eq "$wo_fail" ] || agree=0
[ "$total" -eq $((good + bad)) ] || agree=0
[ "$csv_bad" -eq 0 ] || agree=0
[ "$journal" -eq 0 ] || agree=0
[ "$agree" -eq 1 ]

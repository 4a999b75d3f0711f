#!/usr/bin/env bash
# Builds the fuzz harnesses with clang (libFuzzer, ASan, UBSan) and runs each for a bounded time.
#   fuzz/run.sh [seconds per harness, default 180] [harness ...]
# Build dir: build/h-fuzz; corpora: build/h-fuzz/corpus/<harness>; crashes: build/h-fuzz/artifacts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/h-fuzz"
seconds=${1:-180}
shift || true
all=(fuzz_stage fuzz_stage_world fuzz_notation fuzz_answer fuzz_star fuzz_preferences fuzz_language fuzz_json_text
     fuzz_script fuzz_socket_packet fuzz_game_socket)
harnesses=("${@:-${all[@]}}")
[ ${#harnesses[@]} -eq 0 ] && harnesses=("${all[@]}")

CXX=${CXX:-$(command -v clang++-16 || command -v clang++)} cmake -S "$root/fuzz" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j4 --target "${harnesses[@]}"

seed() {  # seed <harness> <files...>
    local dir="$build/corpus/$1"
    shift
    mkdir -p "$dir"
    for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$dir/" 2>/dev/null || true; done
}
seed_text() {  # seed_text <harness> <name> <text>
    mkdir -p "$build/corpus/$1"
    printf "%s" "$3" >"$build/corpus/$1/$2"  # no NUL bytes: bash strings cannot hold them
}

seed fuzz_stage "$root"/content/*.json
seed fuzz_stage_world "$root"/content/*.json
seed fuzz_language "$root"/assets/resources/Localization/*.xml
seed_text fuzz_notation a "F,TL,LP_L2,F,C,LP_end,IF_Cs,J,IF_end,F1"
seed_text fuzz_notation b "F,TL,LP_L2(F,C),IF_Cs(J),F1"
seed_text fuzz_notation c "LP_Linf(IF_Cc(TR),F), S ,N,W,E,Stop,F2,IF_Cl(IF_Cr(J))"
seed_text fuzz_answer a '{"answer":[{"id":0,"order":1,"actionId":5,"count":2,"condition":0,"child":[{"id":0,"order":1,"actionId":1,"count":0,"condition":0,"child":[]}]}]}'
seed_text fuzz_answer b '{"playerCommands":[{"amsID":7,"answers":[{"id":0,"order":1,"actionId":1,"count":0,"condition":0,"child":[]}]}]}'
seed_text fuzz_answer c '{"trialsList":[{"answer":[],"starCollected":3,"collectablesCollected":1,"timeSpend":1200,"order":1}]}'
seed_text fuzz_star a $'\x05\x01\x02\x01\x03\x01\x02\x01no_of_cmds<=10&&loop(3)>=1&&if(n)=0&&fcn1>0'
seed_text fuzz_star b $'\x05\x01\x02\x01\x03\x01\x02\x01{"star_2":"no_of_cst>=1","star_3":"no_of_cmds<5&&loop(k)>=1"}'
# Deeply nested members followed by another member (the parser copies the earlier ones).
deep=$(printf '%*s' 30000 '' | tr ' ' '[')$(printf '%*s' 30000 '' | tr ' ' ']')
seed_text fuzz_stage deep "{\"presetCommand\": $deep, \"stageMap\": []}"
seed_text fuzz_answer deep "{\"answer\": [], \"x\": $deep, \"y\": 1}"
seed_text fuzz_star deep $'\x05\x01\x02\x01\x03\x01\x02\x01'"{\"star_2\": \"fcn1>0\", \"x\": $deep, \"star_3\": \"\"}"
seed_text fuzz_preferences deep "{\"key\": {\"t\": \"s\", \"v\": \"x\"}, \"x\": $deep, \"count\": 1}"
seed_text fuzz_preferences a '{"key":{"t":"s","v":"x"},"count":{"t":"i","v":3},"volume":{"t":"f","v":0.5}}'

seed_text fuzz_socket_packet open '0{"sid":"s1","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000}'
seed_text fuzz_socket_packet event '42["users_in_room",{"total":2,"question_id":7,"userList":[{"id":1,"name":"Ana","isHost":true,"playerNum":1}]}]'
seed_text fuzz_socket_packet ack '4312["ok",{"a":[1,2.5,null]}]'
seed_text fuzz_socket_packet nsp '42/room,5["ask",true]'
seed_text fuzz_socket_packet error '44{"message":"Invalid namespace"}'
seed_text fuzz_socket_packet deep "42[\"x\", $deep]"
seed_text fuzz_game_socket invite $'\x02["ask_for_join_room",{"groupId":"g1","teacherDisplayName":"T","questionDetails":{"mapName":"M","levelName":"L","totalPlayer":"2","thumbnail":""},"mission":["a"],"status":"WAITING"}]'
seed_text fuzz_game_socket members $'\x02["users_in_room",{"total":2,"question_id":7,"userList":[{"id":1,"name":"Ana","isHost":true,"playerNum":1}]}]'
seed_text fuzz_game_socket start $'\x02["start_game",{"roomID":"g1","roomInfo":{"map":"M","level":"L"},"roomStatus":"IN_GAME_READY","roomNum":2,"playerList":[{"amsID":1,"name":"A","gender":"F","online":"true","role":"player"}],"questionID":7,"missionNum":1}]'
seed_text fuzz_game_socket left $'\x02["user_left_room","{\\"id\\":1,\\"name\\":\\"Ana\\"}"]'
seed_text fuzz_game_socket ready $'\x01["user_ready",{"playerList":[1,2]}]'
seed_text fuzz_game_socket status $'\x02["check_reconnect_status",{"status":"PLAYING_ANIMATION","groupId":"g1"}]'

# Hostile shapes: contents beyond what the game shows, wide objects, numbers beyond the bounds.
repeat() {  # repeat <count> <text> [separator]
    local out="" i
    for ((i = 0; i < $1; ++i)); do out+="${out:+${3:-,}}$2"; done
    printf "%s" "$out"
}
wide="{$(for ((i = 0; i < 4000; ++i)); do printf '%s"k%d":%d' "${i:+,}" "$i" "$i"; done | sed 's/^,//')}"
seed_text fuzz_json_text wide "$wide"
seed_text fuzz_json_text repeated '{"a":1,"b":{"c":[1,2,{"d":null}]},"a":[true,false,-0.5e3],"b":"last"}'
seed_text fuzz_json_text faults $'{\n  "a": [1,\n   2,,\n}'
seed_text fuzz_json_text huge '[1e999, 18446744073709551616, -9223372036854775809]'
seed_text fuzz_json_text deep "$deep"
seed_text fuzz_stage tiles "{\"stageMap\":[$(repeat 4097 '{"posX":1}')]}"
seed_text fuzz_stage crowded "{\"stageMap\":[$(repeat 5 '{"posX":3,"posY":3,"posZ":0,"typeId":1}')]}"
seed_text fuzz_stage crystals "{\"additonal\":[$(repeat 1025 '{"typeId":1}')]}"
seed_text fuzz_stage robots "{\"players\":[$(repeat 9 '{"endPosX":1}')]}"
seed_text fuzz_stage limits "{\"limitation\":[$(repeat 65 '{"typeId":7,"limitCount":-2147483648}')]}"
seed_text fuzz_stage preset "{\"presetCommand\":[$(repeat 257 '{"type":7}')]}"
seed_text fuzz_stage nested '{"presetCommand":[{"type":10,"commands":[{"type":11,"commands":[{"type":10,"commands":[]}]}]},{"type":14,"commands":[{"type":10,"commands":[{"type":10}]}]}]}'
seed_text fuzz_answer many "{\"answer\":[$(repeat 501 '{"actionId":1}')]}"
seed_text fuzz_script a $'drop N\ndrop E\nrun\nwait 2.9\nshot\nframes 10\nshot named.png\nhighlight Robot #ff00ff\ntap 0.5 0.5'
seed_text fuzz_script waits $'wait 1e30\nwait 3e38\nframes 3e9\nframes 2e9\nwait 600\nframes 36000'
seed_text fuzz_script shots $'shot ../../x.png\nshot /abs.png\nshot ..\nshot .'
seed_text fuzz_script hour "$(repeat 8 'wait 600' $'\n')"

mkdir -p "$build/artifacts"
run_one() {
    local h=$1 dict=()
    [ -f "$root/fuzz/$h.dict" ] && dict=(-dict="$root/fuzz/$h.dict")
    "$build/$h" "$build/corpus/$h" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$h-" >"$build/$h.log" 2>&1 || true
    echo "== $h: $(grep -E 'stat::number_of_executed_units' "$build/$h.log" | awk '{print $2}') executions" \
        "$(grep -cE '^==[0-9]+==ERROR|^SUMMARY|deadly signal|Test unit written' "$build/$h.log") reports"
}
# At most four harnesses at a time (FUZZ_PARALLEL, default 4).
parallel=${FUZZ_PARALLEL:-4}
for h in "${harnesses[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
    run_one "$h" &
done
wait

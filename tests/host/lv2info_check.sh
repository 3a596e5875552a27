#!/usr/bin/env bash
# Reads the LV2 bundle with readers independent of JUCE, as a host would: lilv's
# lv2info must find the plug-in with its stereo audio ports and its latency
# port, and serd must read its 47 parameters from the Turtle data. The
# maintainer's e-mail, when there is one, must be a mailto: address: an empty
# "foaf:mbox <>" resolves to the Turtle file itself.
set -euo pipefail
folder=$1
uri=$2

info=$(LV2_PATH="$folder" lv2info "$uri")
fail() { echo "lv2 bundle check: $*" >&2; echo "$info" >&2; exit 1; }

echo "$info" | grep -qx "$uri" || fail "plug-in $uri not found"
echo "$info" | grep -q 'Name: *Quorlax Dovrane' || fail "wrong name"

# One port per paragraph: count the audio inputs and outputs.
ports=$(echo "$info" | awk '/^\tPort [0-9]+:/{if(p)print p; p=""} {p=p" "$0} END{print p}')
audio_in=$(echo "$ports" | grep 'lv2core#AudioPort' | grep -c 'lv2core#InputPort' || true)
audio_out=$(echo "$ports" | grep 'lv2core#AudioPort' | grep -c 'lv2core#OutputPort' || true)
[ "$audio_in" -eq 2 ] || fail "expected 2 audio inputs, found $audio_in"
[ "$audio_out" -eq 2 ] || fail "expected 2 audio outputs, found $audio_out"
echo "$info" | grep -q 'Has latency: *yes, reported by port' || fail "no latency port"

dsp=$(echo "$info" | sed -n 's|.*Data URIs: *file://||p' | head -1)
dsp=$(printf '%b' "${dsp//%/\\x}")
bundle=$(dirname "$dsp")
triples=$(cd "$bundle" && serdi -i turtle -o ntriples dsp.ttl)
params=$(echo "$triples" | grep -c 'lv2core#Parameter>' || true)
writable=$(echo "$triples" | grep "^<$uri> <http://lv2plug.in/ns/ext/patch#writable>" | wc -l)
[ "$params" -eq 47 ] || fail "expected 47 parameters, found $params"
[ "$writable" -eq 47 ] || fail "expected 47 writable parameters on the plug-in, found $writable"

if echo "$info" | grep -q 'Author Email: *file:'; then
  fail "the author e-mail is a file"
fi
if grep -q 'foaf:mbox *<>' "$bundle/dsp.ttl"; then
  fail "dsp.ttl carries an empty foaf:mbox"
fi
mboxes=$(echo "$triples" | grep '<http://xmlns.com/foaf/0.1/mbox>' || true)
if [ -n "$mboxes" ] && echo "$mboxes" | grep -vq '<http://xmlns.com/foaf/0.1/mbox> <mailto:'; then
  fail "a foaf:mbox that is not a mailto: address: $mboxes"
fi

echo "lv2 bundle check: $audio_in audio inputs, $audio_out audio outputs, latency port, $params parameters"

#!/usr/bin/env bash
# Regenerates the TypeScript types of the service API (docs/api/schema.d.ts) from its OpenAPI
# description; the web client and the local service both import them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/ui/node_modules/.bin/openapi-typescript" "$root/docs/api/openapi.yaml" -o "$root/docs/api/schema.d.ts"

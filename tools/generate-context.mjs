#!/usr/bin/env node
// Generates the shell's run context from the built web client: every file Brotli-compressed into
// one blob (embedded with .incbin), the script hashes of the page security policy, the policy, the
// permission lists with their scopes, the plug-in settings and the default window icon.
//
//   node generate-context.mjs --dist DIR --out DIR --icon PNG --version X.Y.Z --api-host H
//        --web-host H --api-base URL (--update-key B64 | --update-key-file PUB) --release 0|1
//        [--bundle-type deb|rpm|appimage] [--app-icons PNG,PNG,...]
//
// Outputs (rewritten only when their content changes): run_context.cpp, asset_blob.S, assets.bin,
// manifest.json (paths, hashes and sizes, for tests).
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join, relative, resolve, sep } from "node:path";
import { brotliCompressSync, constants as zlib, inflateSync } from "node:zlib";

function parseArgs(argv) {
    const args = {};
    for (let i = 0; i < argv.length; i += 2) {
        if (!argv[i].startsWith("--") || i + 1 >= argv.length) throw new Error(`bad argument ${argv[i]}`);
        args[argv[i].slice(2)] = argv[i + 1];
    }
    // The update key: Base64 of the public-key file, or the file itself.
    if (args["update-key-file"] !== undefined) args["update-key"] = readFileSync(args["update-key-file"]).toString("base64");
    for (const key of ["dist", "out", "icon", "version", "api-host", "web-host", "api-base", "update-key", "release"]) {
        if (args[key] === undefined) throw new Error(`missing --${key}`);
    }
    return args;
}

function listFiles(dir) {
    const out = [];
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
        const full = join(dir, entry.name);
        if (entry.isDirectory()) out.push(...listFiles(full));
        else if (entry.isFile()) out.push(full);
    }
    return out;
}

const sha256Source = (bytes) => `'sha256-${createHash("sha256").update(bytes).digest("base64")}'`;

// The text between the tags of every inline script (a script element without src), in page order.
export function inlineScripts(html) {
    const scripts = [];
    const pattern = /<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi;
    for (const match of html.matchAll(pattern)) {
        if (/\bsrc\s*=/i.test(match[1])) continue;
        scripts.push(match[2]);
    }
    return scripts;
}

// RGBA pixels of an 8-bit, non-interlaced RGBA or RGB PNG.
function decodePng(bytes) {
    const signature = "89504e470d0a1a0a";
    if (bytes.subarray(0, 8).toString("hex") !== signature) throw new Error("not a PNG file");
    let offset = 8;
    let header;
    const data = [];
    while (offset < bytes.length) {
        const length = bytes.readUInt32BE(offset);
        const type = bytes.toString("ascii", offset + 4, offset + 8);
        const chunk = bytes.subarray(offset + 8, offset + 8 + length);
        if (type === "IHDR") {
            header = {
                width: chunk.readUInt32BE(0),
                height: chunk.readUInt32BE(4),
                depth: chunk[8],
                colour: chunk[9],
                interlace: chunk[12],
            };
        } else if (type === "IDAT") {
            data.push(chunk);
        }
        offset += 12 + length;
    }
    if (!header || header.depth !== 8 || header.interlace !== 0 || ![2, 6].includes(header.colour)) {
        throw new Error("only 8-bit non-interlaced RGB or RGBA PNG files are supported");
    }
    const channels = header.colour === 6 ? 4 : 3;
    const stride = header.width * channels;
    const raw = inflateSync(Buffer.concat(data));
    const pixels = Buffer.alloc(header.width * header.height * 4);
    let previous = Buffer.alloc(stride);
    for (let y = 0; y < header.height; y++) {
        const filter = raw[y * (stride + 1)];
        const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let x = 0; x < stride; x++) {
            const a = x >= channels ? line[x - channels] : 0;
            const b = previous[x];
            const c = x >= channels ? previous[x - channels] : 0;
            let add = 0;
            if (filter === 1) add = a;
            else if (filter === 2) add = b;
            else if (filter === 3) add = (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c;
                const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            } else if (filter !== 0) throw new Error(`bad PNG filter ${filter}`);
            line[x] = (line[x] + add) & 0xff;
        }
        for (let x = 0; x < header.width; x++) {
            const to = (y * header.width + x) * 4;
            line.copy(pixels, to, x * channels, x * channels + channels);
            if (channels === 3) pixels[to + 3] = 0xff;
        }
        previous = line;
    }
    return { width: header.width, height: header.height, rgba: pixels };
}

// A plain placeholder until the icons are drawn: a dark square.
function placeholderIcon() {
    const rgba = Buffer.alloc(32 * 32 * 4);
    for (let i = 0; i < rgba.length; i += 4) rgba.set([0x0e, 0x11, 0x14, 0xff], i);
    return { width: 32, height: 32, rgba };
}

const OWN_COMMANDS = ["notify", "set_badge", "token_clear", "token_get", "token_set", "update_check",
    "update_install", "update_status", "vault_key"];

const MODULE_COMMANDS = {
    app: ["bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "version", "platform_version"],
    autostart: ["disable", "enable", "is_enabled"],
    "deep-link": ["get_current"],
    event: ["emit", "emit_to", "listen", "unlisten"],
    http: ["fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"],
    image: ["from_bytes", "from_path", "new", "rgba", "size"],
    menu: ["append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
        "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
        "set_text", "text"],
    notification: ["batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
        "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
        "register_action_types", "register_listener", "remove_active", "remove_listener",
        "request_permission", "show"],
    opener: ["open_url"],
    path: ["basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory", "resolve_external_bin"],
    resources: ["close"],
    tray: ["get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_templated",
        "set_icon_with_as_template", "set_menu", "set_native_icon", "set_show_menu_on_left_click",
        "set_show_menu_on_right_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible",
        "show_menu"],
    websocket: ["connect", "send"],
    webview: ["get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"],
    window: ["activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
        "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
        "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
        "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"],
};

export function commandScopes(apiHost) {
    return {
        1: ["https://*", "http://*", "mailto:*"],
        2: [`https://${apiHost}/*`], 3: [`https://${apiHost}/*`], 4: [`https://${apiHost}/*`],
        5: [`https://${apiHost}/*`], 6: [`https://${apiHost}/*`],
        7: [`wss://${apiHost}/*`], 8: [`wss://${apiHost}/*`],
    };
}

const SCOPED = {
    "plugin:opener|open_url": 1,
    "plugin:http|fetch": 2,
    "plugin:http|fetch_cancel": 3,
    "plugin:http|fetch_send": 4,
    "plugin:http|fetch_read_body": 5,
    "plugin:http|fetch_cancel_body": 6,
    "plugin:websocket|connect": 7,
    "plugin:websocket|send": 8,
};

export function allowedCommands() {
    const names = [...OWN_COMMANDS];
    for (const [module, commands] of Object.entries(MODULE_COMMANDS)) {
        for (const command of commands) names.push(`plugin:${module}|${command}`);
    }
    return names.map((name) => ({ name, windows: ["main"], scope: SCOPED[name] ?? null }));
}

export function securityPolicy(webHost) {
    return {
        "base-uri": "'none'",
        "connect-src": "'self' ipc: http://ipc.invalid",
        "default-src": "'self'",
        "font-src": "'self'",
        "form-action": "'none'",
        "frame-ancestors": "'none'",
        "frame-src": "'none'",
        "img-src": `'self' blob: data: https://${webHost}`,
        "media-src": "'self' blob:",
        "object-src": "'none'",
        "script-src": "'self' 'wasm-unsafe-eval'",
        "style-src": "'self'",
        "worker-src": "'self'",
    };
}

// The asset table of a built web client: files (path -> Brotli bytes), shared and per-page hashes.
export function buildAssetTable(dist) {
    const files = listFiles(dist)
        .map((full) => ({ path: "/" + relative(dist, full).split(sep).join("/"), bytes: readFileSync(full) }))
        .sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
    const sharedScriptHashes = files
        .filter((f) => /\.m?js$/.test(f.path))
        .map((f) => sha256Source(f.bytes));
    const pageScriptHashes = {};
    for (const f of files) {
        if (!f.path.endsWith(".html")) continue;
        pageScriptHashes[f.path] = inlineScripts(f.bytes.toString("utf8")).map((s) => sha256Source(Buffer.from(s, "utf8")));
    }
    return { files, sharedScriptHashes, pageScriptHashes };
}

const cString = (text) => JSON.stringify(text); // ASCII-safe: every generated text is ASCII

function writeIfChanged(path, content) {
    if (existsSync(path) && readFileSync(path).equals(Buffer.from(content))) return;
    writeFileSync(path, content);
}

function main() {
    const args = parseArgs(process.argv.slice(2));
    const dist = resolve(args.dist);
    const out = resolve(args.out);
    if (!existsSync(dist) || !statSync(dist).isDirectory()) throw new Error(`no built web client in ${dist}`);
    mkdirSync(out, { recursive: true });
    const cacheDir = join(out, "brotli-cache");
    mkdirSync(cacheDir, { recursive: true });

    const table = buildAssetTable(dist);
    if (!table.files.some((f) => f.path === "/index.html")) throw new Error(`${dist} has no index.html`);

    // One blob: each distinct file's Brotli stream once, then the icon pixels.
    const blobParts = [];
    let blobSize = 0;
    const stored = new Map(); // content hash -> {offset, size}
    const place = (bytes) => {
        const at = { offset: blobSize, size: bytes.length };
        blobParts.push(bytes);
        blobSize += bytes.length;
        return at;
    };
    const entries = table.files.map((f) => {
        const key = createHash("sha256").update(f.bytes).digest("hex");
        if (!stored.has(key)) {
            // Quality 11 is slow: each distinct file is compressed once and kept by its hash.
            const cached = join(cacheDir, `${key}.br`);
            let compressed;
            if (existsSync(cached)) {
                compressed = readFileSync(cached);
            } else {
                compressed = brotliCompressSync(f.bytes, {
                    params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_SIZE_HINT]: f.bytes.length },
                });
                writeFileSync(cached, compressed);
            }
            stored.set(key, place(compressed));
        }
        return { path: f.path, ...stored.get(key), unpacked: f.bytes.length };
    });
    for (const name of readdirSync(cacheDir)) {
        if (!stored.has(name.replace(/\.br$/, ""))) rmSync(join(cacheDir, name)); // files no longer built
    }
    const icon = existsSync(args.icon) ? decodePng(readFileSync(args.icon)) : placeholderIcon();
    if (icon.width !== 32 || icon.height !== 32) throw new Error(`${args.icon} is not 32 x 32`);
    const iconAt = place(icon.rgba);
    // The application icons as drawn (PNG files, each square), for the desktop's icon theme.
    const appIcons = (args["app-icons"] ? args["app-icons"].split(",") : []).map((path) => {
        const png = readFileSync(path);
        const { width, height } = decodePng(png);
        if (width !== height) throw new Error(`${path} is not square`);
        const at = place(png);
        return { pixels: width, offset: at.offset, bytes: at.size };
    });

    const [major, minor, patch] = args.version.split(".").map((n) => Number.parseInt(n, 10));
    const policy = securityPolicy(args["web-host"]);
    const scopes = commandScopes(args["api-host"]);
    const commands = allowedCommands();
    const release = args.release === "1";

    const lines = [];
    const emit = (line = "") => lines.push(line);
    emit("// Generated by tools/generate-context.mjs. Do not edit.");
    emit('#include "platform/run_context.h"');
    emit();
    emit('extern "C" const std::uint8_t velmor_asset_blob[];');
    emit();
    emit("namespace velmor::platform {");
    emit("namespace {");
    emit();
    emit("const AssetTable::File kFiles[] = {");
    for (const e of entries) emit(`    {${cString(e.path)}, {velmor_asset_blob + ${e.offset}, ${e.size}}},`);
    emit("};");
    emit("const std::string_view kSharedScriptHashes[] = {");
    for (const h of table.sharedScriptHashes) emit(`    ${cString(h)},`);
    emit('    ""};'); // keeps the array non-empty; the span below excludes it
    const pages = Object.keys(table.pageScriptHashes).sort();
    pages.forEach((page, i) => {
        emit(`const std::string_view kPageHashes${i}[] = {`);
        for (const h of table.pageScriptHashes[page]) emit(`    ${cString(h)},`);
        emit('    ""};');
    });
    emit("const AssetTable::PageHashes kPages[] = {");
    pages.forEach((page, i) =>
        emit(`    {${cString(page)}, {kPageHashes${i}, ${table.pageScriptHashes[page].length}}},`));
    emit("};");
    emit();
    emit("} // namespace");
    emit();
    emit("const AssetTable& embedded_asset_table() {");
    emit("    static const AssetTable table{");
    emit(`        {kFiles, ${entries.length}}, {kSharedScriptHashes, ${table.sharedScriptHashes.length}}, {kPages, ${pages.length}}};`);
    emit("    return table;");
    emit("}");
    emit();
    emit("RunContext generate_context(const AssetTable& assets) {");
    emit("    RunContext context;");
    emit('    context.product_name = "Velmor";');
    emit('    context.main_binary_name = "Velmor";');
    emit(`    context.version = ${cString(args.version)};`);
    emit('    context.identifier = "com.velmor.desktop";');
    for (const [directive, value] of Object.entries(policy)) {
        emit(`    context.security_policy.emplace(${cString(directive)}, ${cString(value)});`);
    }
    emit('    context.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};');
    emit('    context.deep_link_schemes = {"tarnwick"};');
    emit(`    context.update_endpoints = {${cString(args["api-base"] + "/v1/updates/desktop/{{target}}/{{arch}}/{{current_version}}")}};`);
    emit(`    context.update_public_key = ${cString(args["update-key"])};`);
    emit(`    context.bundle_type = ${cString(args["bundle-type"] ?? "")};`);
    emit(`    context.package_info = {"Velmor", {${major}, ${minor}, ${patch}}, "Tarnwick for Windows, macOS and Linux", "tarnwick-desktop"};`);
    for (const c of commands) {
        const scope = c.scope === null ? "std::nullopt" : `std::uint64_t{${c.scope}}`;
        emit(`    context.allowed_commands.emplace(${cString(c.name)}, CommandGrant{{${c.windows.map(cString).join(", ")}}, ${scope}});`);
    }
    for (const [id, allow] of Object.entries(scopes)) {
        emit(`    context.command_scopes.emplace(${id}, UrlScope{{${allow.map(cString).join(", ")}}, {}});`);
    }
    for (const i of appIcons) emit(`    context.app_icons.push_back(AppIcon{${i.pixels}, {velmor_asset_blob + ${i.offset}, ${i.bytes}}});`);
    emit(`    context.default_window_icon = WindowIcon{${icon.width}, ${icon.height}, {velmor_asset_blob + ${iconAt.offset}, ${iconAt.size}}};`);
    emit("    context.assets = assets;");
    emit(`    context.developer_tools = ${release ? "false" : "true"};`);
    emit("    return context;");
    emit("}");
    emit();
    emit("} // namespace velmor::platform");

    const blobPath = join(out, "assets.bin");
    writeIfChanged(blobPath, Buffer.concat(blobParts));
    writeIfChanged(join(out, "run_context.cpp"), lines.join("\n") + "\n");
    writeIfChanged(join(out, "asset_blob.S"), [
        "    .section .rodata",
        "    .global velmor_asset_blob",
        "    .type velmor_asset_blob, @object",
        "    .balign 16",
        "velmor_asset_blob:",
        `    .incbin ${JSON.stringify(blobPath)}`,
        "    .size velmor_asset_blob, . - velmor_asset_blob",
        '    .section .note.GNU-stack,"",@progbits',
        "",
    ].join("\n"));
    writeIfChanged(join(out, "manifest.json"), JSON.stringify({
        dist,
        files: entries.map((e) => ({ path: e.path, unpacked: e.unpacked, stored: e.size })),
        sharedScriptHashes: table.sharedScriptHashes,
        pageScriptHashes: table.pageScriptHashes,
    }, null, 2) + "\n");
}

if (import.meta.url === `file://${process.argv[1]}`) {
    try {
        main();
    } catch (error) {
        console.error(`generate-context: ${error.message}`);
        process.exit(1);
    }
}

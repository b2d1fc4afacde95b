#!/usr/bin/env node
// Update signing in the minisign format (Ed25519; "ED": the signature covers the BLAKE2b-512 hash of
// the file, "Ed" with --legacy: the file itself; the global signature covers the signature and the
// trusted comment "version:<v> file:<name>").
//
//   node sign-update.mjs keygen --public FILE.pub --secret FILE.key
//       A key pair: the public key as a minisign public-key file, the secret key in this tool's own
//       file (mode 0600, unencrypted: keep it private).
//   node sign-update.mjs sign --secret FILE.key --file UPDATE --version X.Y.Z [--out FILE.sig] [--legacy]
//       Writes the signature file (default UPDATE.sig) and prints its Base64, the manifest's "signature".
//   node sign-update.mjs public-key --public FILE.pub
//       Prints the Base64 of the public-key file, the VELMOR_UPDATE_PUBLIC_KEY build setting.
import { createHash, createPrivateKey, createPublicKey, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { closeSync, mkdirSync, openSync, readFileSync, readSync, writeFileSync } from "node:fs";
import { basename, dirname } from "node:path";
import { parseArgs } from "node:util";

const SECRET_HEADER = "untrusted comment: velmor update secret key";

function fail(message) {
    console.error(`sign-update: ${message}`);
    process.exit(2);
}

// The key id as minisign prints it: the 8 bytes as a little-endian number in hex.
const keyIdText = (keyId) => Buffer.from(keyId).reverse().toString("hex").toUpperCase();

function rawPublicKey(publicKey) {
    return Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url");
}

function keygen({ public: publicPath, secret: secretPath }) {
    if (!publicPath || !secretPath) fail("keygen needs --public and --secret");
    const { publicKey, privateKey } = generateKeyPairSync("ed25519");
    const keyId = randomBytes(8);
    const publicLine = Buffer.concat([Buffer.from("Ed"), keyId, rawPublicKey(publicKey)]).toString("base64");
    const secretLine = Buffer.concat([keyId, privateKey.export({ format: "der", type: "pkcs8" })]).toString("base64");
    for (const path of [publicPath, secretPath]) mkdirSync(dirname(path), { recursive: true });
    writeFileSync(secretPath, `${SECRET_HEADER} ${keyIdText(keyId)}\n${secretLine}\n`, { mode: 0o600 });
    writeFileSync(publicPath, `untrusted comment: minisign public key ${keyIdText(keyId)}\n${publicLine}\n`);
}

function readSecretKey(path) {
    const lines = readFileSync(path, "utf8").split("\n");
    if (!lines[0]?.startsWith(SECRET_HEADER) || !lines[1]) fail(`${path} is not a secret key of this tool`);
    const raw = Buffer.from(lines[1], "base64");
    const privateKey = createPrivateKey({ key: raw.subarray(8), format: "der", type: "pkcs8" });
    return { keyId: raw.subarray(0, 8), privateKey, publicKey: createPublicKey(privateKey) };
}

// BLAKE2b-512 of the file, read in pieces so a large file is never held whole.
function fileHash(path) {
    const hash = createHash("blake2b512");
    const fd = openSync(path, "r");
    const buffer = Buffer.alloc(1 << 20);
    try {
        for (let read; (read = readSync(fd, buffer, 0, buffer.length, null)) > 0; ) hash.update(buffer.subarray(0, read));
    } finally {
        closeSync(fd);
    }
    return hash.digest();
}

export function signatureFile({ keyId, privateKey }, file, version, legacy) {
    const algorithm = legacy ? "Ed" : "ED";
    const message = legacy ? readFileSync(file) : fileHash(file);
    const signature = sign(null, message, privateKey);
    const trusted = `version:${version} file:${basename(file)}`;
    const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), privateKey);
    return [
        `untrusted comment: signature from velmor update key ${keyIdText(keyId)}`,
        Buffer.concat([Buffer.from(algorithm), keyId, signature]).toString("base64"),
        `trusted comment: ${trusted}`,
        global.toString("base64"),
        "",
    ].join("\n");
}

function signCommand({ secret, file, version, out, legacy }) {
    if (!secret || !file || !version) fail("sign needs --secret, --file and --version");
    if (!/^\S+$/.test(version)) fail("the version may not contain spaces");
    const text = signatureFile(readSecretKey(secret), file, version, legacy);
    writeFileSync(out ?? `${file}.sig`, text);
    console.log(Buffer.from(text).toString("base64"));
}

const [command, ...rest] = process.argv.slice(2);
const { values } = parseArgs({
    args: rest,
    options: {
        public: { type: "string" },
        secret: { type: "string" },
        file: { type: "string" },
        version: { type: "string" },
        out: { type: "string" },
        legacy: { type: "boolean", default: false },
    },
    strict: true,
});
if (command === "keygen") keygen(values);
else if (command === "sign") signCommand(values);
else if (command === "public-key") {
    if (!values.public) fail("public-key needs --public");
    console.log(readFileSync(values.public).toString("base64"));
} else fail("usage: sign-update.mjs keygen|sign|public-key [options] (see the file's header)");

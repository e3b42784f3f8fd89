// Fake outside servers on 127.0.0.1 for the page's full-stack tests: a cloud-drive provider (token,
// user information, multipart upload into an in-memory folder, listing and download) and an
// organisation's server (enrolment and interval upload, with an answer the test can change).
// Every request is recorded.
import { createServer } from 'node:http';

function listen(handle) {
  const requests = [];
  const server = createServer((request, response) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      const url = new URL(request.url, 'http://127.0.0.1');
      const recorded = { method: request.method, path: url.pathname, headers: request.headers, body: Buffer.concat(chunks).toString('utf8') };
      requests.push(recorded);
      const { status = 200, body = '' } = handle(recorded) ?? { status: 404 };
      response.writeHead(status, { 'Content-Type': 'application/json' });
      response.end(typeof body === 'string' ? body : JSON.stringify(body));
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        baseUrl: `http://127.0.0.1:${server.address().port}`,
        requests,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// The (metadata, content) parts of a multipart/related body.
function splitMultipart(body, contentType) {
  const boundary = /boundary=([^;]+)/.exec(contentType ?? '')?.[1];
  if (!boundary) return undefined;
  const parts = body.split(`--${boundary}`).slice(1, -1);
  if (parts.length !== 2) return undefined;
  const content = (part) => part.slice(part.indexOf('\r\n\r\n') + 4, part.lastIndexOf('\r\n'));
  return { metadata: JSON.parse(content(parts[0])), content: content(parts[1]) };
}

// `user` is what the user-information endpoint answers.
export async function startFakeProvider(user) {
  const files = [];
  const server = await listen((request) => {
    const route = `${request.method} ${request.path}`;
    if (route === 'POST /token') {
      const token = { access_token: 'access-1', token_type: 'Bearer', scope: 'https://www.googleapis.com/auth/drive.appdata https://www.googleapis.com/auth/drive.file openid email profile' };
      if (request.body.includes('grant_type=authorization_code')) token.refresh_token = 'refresh-1';
      return { body: token };
    }
    if (route === 'GET /oauth2/v2/userinfo') return { body: user };
    if (route === 'POST /upload/drive/v3/files') {
      const parts = splitMultipart(request.body, request.headers['content-type']);
      if (!parts) return { status: 400 };
      const file = { id: `file-${files.length + 1}`, name: parts.metadata.name, content: parts.content };
      files.push(file);
      return { body: { id: file.id } };
    }
    if (route === 'GET /drive/v3/files') {
      return { body: { files: files.toReversed().map(({ id, name }) => ({ id, name })) } };
    }
    if (request.method === 'GET' && request.path.startsWith('/drive/v3/files/')) {
      const file = files.find((f) => f.id === decodeURIComponent(request.path.slice(16)));
      return file ? { body: file.content } : { status: 404, body: { error: { code: 404, message: 'File not found' } } };
    }
    return undefined;
  });
  return { ...server, files };
}

// `organisation` is the name the enrolment answers. The interval upload answers `uploadStatus`,
// which the test may change; accepted uploads are kept in `uploads` (their parsed bodies).
export async function startFakeOrganisation(organisation, token) {
  const state = { uploadStatus: 200, uploads: [] };
  const server = await listen((request) => {
    const route = `${request.method} ${request.path}`;
    if (route === 'POST /api/v1/enrollment/register') {
      return { body: { success: true, token, organization_name: organisation } };
    }
    if (route === 'POST /api/v1/telemetry/intervals') {
      if (state.uploadStatus === 200 || state.uploadStatus === 201) {
        state.uploads.push({ authorization: request.headers.authorization, ...JSON.parse(request.body) });
      }
      return { status: state.uploadStatus, body: {} };
    }
    return undefined;
  });
  return Object.assign(state, server);
}

// Hands data the page made to the browser as a download, through an <a download> on a temporary
// object address: how files are kept where the page runs in a browser (under the harness). The
// program's window downloads nothing; the program writes the page's files itself (lib/ipc).
const releaseAfterMs = 5000;

export function downloadBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), releaseAfterMs);
}
